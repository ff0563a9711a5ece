#pragma once
// An ISO 9660 image (with Joliet or Rock Ridge names) as a CD tree, read in
// place through libarchive: opening reads the folder records only, and a
// file's bytes are read when that file is asked for, nothing else of the
// image. No mount, no unpacking.

#include "menu/cd/cd_tree.h"

#include <QHash>
#include <ctime>
#include <sys/types.h>
#include <vector>

struct archive_entry;

namespace jk::cd {

class IsoImage : public CdTree, public std::enable_shared_from_this<IsoImage> {
public:
    // Reads the image's folder records. Raises jk::Error "Cannot read CD
    // image <path>: <reason>" for a file that is no ISO 9660 image (a raw
    // BIN image, a CUE sheet, anything else), one that is cut short or
    // damaged, or one that cannot be opened.
    static std::shared_ptr<const IsoImage> open(const QString &path);
    ~IsoImage() override;

    QString root() const override { return path_; }
    QString rootName() const override;
    bool onDisk() const override { return false; }
    QList<files::SearchRec> entries(const QString &folder, const NameFilter &wanted) const override;
    std::optional<files::SearchRec> entry(const QString &path) const override;
    int reachCode(const QString &path) const override;
    files::FileHead readHead(const QString &path, qint64 limit) const override;
    std::unique_ptr<files::CopySource> openFile(const QString &path) const override;
    std::unique_ptr<RandomFile> openRandom(const QString &path) const override;
    QString resolveFolder(const QString &path) const override;

    // Bytes read from the image file so far, by every reader of it.
    qint64 bytesRead() const { return bytesRead_; }
    // Whether the image file is as it was when it was opened.
    bool unchanged() const;

    class Reader;
    class Extent;

private:
    struct Node {
        QString name;
        int parent = -1;
        int header = -1; // the reader's header number; the same for a hard link's target
        qint64 size = 0;
        qint64 modified = 0; // seconds since the epoch
        quint32 attributes = 0;
        bool regular = false;    // a plain file: not a folder, FIFO, device or link
        bool linkedAway = false; // a symbolic link that leads to nothing in the image
        QByteArray linkTarget;   // a symbolic link's target as stored
        int folder = -1;         // the folder a symbolic link leads to
        QByteArray key;          // the stored path
        std::vector<int> children;
    };

    explicit IsoImage(const QString &path);
    void readFolderRecords();
    void addNode(struct archive_entry *entry, int header);
    // Symbolic links to files of the image read as those files, links to
    // its folders as those folders, as on the disk; one that leads nowhere
    // in the image (or round in a loop) is left out, as the disk's listing
    // leaves it out.
    void followLinks();
    // The node `parts` name below the folder `from`, links on the way
    // followed, and the last one too when `followLast`; -1 when none.
    // `hops` counts the links followed, so a loop ends.
    int walk(int from, const QList<QByteArray> &parts, bool followLast, int &hops) const;
    // The node a link's target names, its own links followed; -1 when none.
    int linkedNode(int link, int &hops) const;
    // The node of the stored path `key`, made (below `parent`) when it is new.
    int nodeFor(const QByteArray &key, const QByteArray &name, int parent, quint32 attributes);
    // What the file is when libarchive does not take it for ISO 9660.
    QString formatProblem() const;
    // Why the volume does not fit the file; empty when it does.
    QString cutShort() const;
    // The node `path` names; -1 when none.
    int find(const QString &path) const;
    files::SearchRec record(const Node &node) const;
    // A reader at the data of the file `path` names. Raises "Cannot read
    // file <path>: <reason>".
    std::unique_ptr<Reader> readerAt(const QString &path) const;
    // The errno for a file `path` names that readerAt refused, as the
    // disk's open would set it.
    int openError(const QString &path) const;

    QString path_;
    int fd_ = -1;
    qint64 imageSize_ = 0;
    struct timespec modified_ {};
    std::vector<Node> nodes_; // 0 is the root
    QHash<QByteArray, int> byStored_;
    std::vector<QByteArray> headers_; // each header's stored path, in the reader's order
    mutable qint64 bytesRead_ = 0;
};

} // namespace jk::cd
