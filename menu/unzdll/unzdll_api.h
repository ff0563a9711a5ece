#ifndef UNZDLL_API_H
#define UNZDLL_API_H
/* The unzip engine's C interface. The engine is a loadable module (file
 * UNZDLL.DLL) that exports one function, UnzGetApi; everything else is
 * reached through the function table it returns, so a module built for
 * another interface version is recognised before any call is made.
 *
 * Texts passed in and out are UTF-8; paths are the file system's bytes.
 * Every call calls back on the caller's thread only. An extraction writes
 * its files on a second thread of its own, which has ended when the call
 * returns. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define UNZ_INTERFACE_VERSION 2u
#define UNZ_GET_API_SYMBOL "UnzGetApi"

/* Results of unz_open's status and of extract. */
enum UnzResult {
    UNZ_OK = 0,
    UNZ_E_OPEN = 1,    /* the archive file cannot be opened or is no ZIP */
    UNZ_E_DAMAGED = 2, /* the entry directory breaks off part-way */
    UNZ_E_BASEDIR = 3, /* the base folder cannot be opened */
    UNZ_E_ENTRIES = 4, /* some entries were refused or failed; the rest were extracted */
    UNZ_E_ARGUMENT = 5,
    UNZ_E_MEMORY = 6,
    UNZ_E_SPACE = 7,  /* the files do not fit on the base folder's disk; nothing was extracted */
    UNZ_E_STOPPED = 8 /* the placing callback stopped it; what was placed before stays */
};

enum UnzProgressKind {
    UNZ_PROGRESS_NEW_ENTRY = 1, /* name and size of the entry about to be written */
    UNZ_PROGRESS_STEP = 2,      /* another 32768 bytes of it unpacked */
    UNZ_PROGRESS_END_OF_BATCH = 3
};

/* Message codes: above 0 the user should see the text. */
enum UnzMessageCode {
    UNZ_MSG_INFO = 0,
    UNZ_MSG_KEPT = 1,    /* files that already existed and were kept, once per archive */
    UNZ_MSG_REFUSED = 2, /* an entry that would land outside the base folder, no plain file, or one that lies */
    UNZ_MSG_FAILED = 3,  /* an entry that could not be written; nothing is left under its name */
    UNZ_MSG_ARCHIVE = 4  /* the archive or the base folder as a whole (also: it does not fit on the disk) */
};

#define UNZ_PROGRESS_STEP_BYTES 32768

/* What the placing callback is told about. */
enum UnzPlaceKind {
    UNZ_PLACE_FOLDER = 1, /* a folder about to be made */
    UNZ_PLACE_FILE = 2    /* a finished file about to take its name */
};

typedef struct UnzArchive UnzArchive;

typedef struct UnzCallbacks {
    void *context;
    void (*progress)(void *context, int kind, const char *name, int64_t size);
    void (*message)(void *context, int code, const char *text);
    /* Called, in the archive's order, before anything new appears below
     * base_dir under its own name: before a folder is made, and before a
     * file whose bytes are all written and closed is renamed to its name
     * (existing files are never replaced), so that the caller can record it
     * first. `path` is relative to base_dir as it will stand on disk; for a
     * file, `written` is the temporary file that holds its bytes, relative
     * to base_dir, to be read only; NULL for a folder. Returns 0 to go on;
     * anything else stops the extraction before this one is placed, and
     * nothing after it is (UNZ_E_STOPPED). May be NULL; when it is set, the
     * files take their names on the caller's thread. */
    int (*placing)(void *context, int kind, const char *path, const char *written);
    /* Called after placing was told of one or more folders or files and
     * before any of them appears: the caller makes its records of them
     * durable here, once for each folder and once for a batch of files.
     * Nonzero stops the extraction as placing does, before any of them
     * appears. May be NULL: placing then has the last word alone. */
    int (*commit)(void *context);
} UnzCallbacks;

typedef struct UnzExtractOptions {
    const char *base_dir;
    const char *const *patterns; /* wildcard file patterns; "*.*" takes every entry */
    int pattern_count;
    int keep_dir_names; /* 0: every file lands directly in base_dir */
    int overwrite;      /* 0: files that exist are kept */
} UnzExtractOptions;

typedef struct UnzSummary {
    int64_t extracted;
    int64_t kept;
    int64_t refused;
    int64_t failed;
} UnzSummary;

typedef struct UnzApi {
    uint32_t version;
    /* Reads the entry directory at once. Returns NULL only when memory runs
     * out; otherwise status() tells whether the directory was read. */
    UnzArchive *(*open)(const char *path);
    int (*status)(const UnzArchive *archive);
    const char *(*error_text)(const UnzArchive *archive);
    int64_t (*entry_count)(const UnzArchive *archive);
    const char *(*entry_name)(const UnzArchive *archive, int64_t index);
    int64_t (*entry_size)(const UnzArchive *archive, int64_t index);
    /* Extracts the matching entries; summary may be NULL. When the sizes the
     * directory declares do not fit on base_dir's disk, nothing is written
     * (UNZ_E_SPACE). Temporary files that killed extractions left in the
     * folders written to are removed first. */
    int (*extract)(UnzArchive *archive, const UnzExtractOptions *options, const UnzCallbacks *callbacks,
                   UnzSummary *summary);
    void (*close)(UnzArchive *archive);
    /* Removes from the folder the temporary files that killed extractions
     * left there; nothing else is touched. */
    void (*remove_leftovers)(const char *folder);
} UnzApi;

/* NULL when the module does not speak the wanted version. */
typedef const UnzApi *(*UnzGetApiFn)(uint32_t wanted_version);

#ifdef __cplusplus
}
#endif

#endif
