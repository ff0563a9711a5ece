#include "menu/cd/iso_image.h"

#include "platform/errors.h"
#include "platform/file_sys.h"
#include "platform/utf8_locale.h"

#include <QDateTime>
#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace jk::cd {

namespace {

using files::sys::retry;

// Big enough for a folder's records in one read, small enough that reading
// a description costs no more than its own sectors.
constexpr qint64 BlockSize = 64 * 1024;

Error cannotReadImage(const QString &image, const QString &reason)
{
    return Error(QStringLiteral("Cannot read CD image %1: %2").arg(image, reason));
}

Error cannotReadFile(const QString &path, const QString &reason)
{
    return Error(QStringLiteral("Cannot read file %1: %2").arg(path, reason));
}

// The reason libarchive gave for its last failure.
QString failureOf(struct archive *a)
{
    if (const char *text = archive_error_string(a); text && *text)
        return QString::fromUtf8(text);
    const int error = archive_errno(a);
    return error > 0 ? files::sys::reason(error) : QStringLiteral("unknown error");
}

// Windows attribute bits, as the disk's search gives them.
quint32 attributesOf(const QString &name, mode_t mode)
{
    quint32 bits = S_ISDIR(mode) ? files::Directory : files::Archive;
    if ((mode & S_IWUSR) == 0)
        bits |= files::ReadOnly;
    if (name.startsWith(u'.'))
        bits |= files::Hidden;
    return bits;
}

} // namespace

// One pass of libarchive's ISO 9660 reader over the image. Skipped data is
// never read: the position only moves.
class IsoImage::Reader {
public:
    explicit Reader(const IsoImage &image) : image_(image), archive_(archive_read_new())
    {
        archive_read_support_format_iso9660(archive_);
        archive_read_set_read_callback(archive_, &Reader::readBlock);
        archive_read_set_skip_callback(archive_, &Reader::skipBytes);
        archive_read_set_callback_data(archive_, this);
    }
    ~Reader() { archive_read_free(archive_); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    struct archive *get() const { return archive_; }
    bool open() { return archive_read_open1(archive_) == ARCHIVE_OK; }
    // Whether a failure came from reading the file, not from what it holds.
    bool readFailed() const { return readFailed_; }

private:
    static la_ssize_t readBlock(struct archive *a, void *data, const void **block)
    {
        auto *self = static_cast<Reader *>(data);
        const ssize_t n = retry(
            [&] { return ::pread(self->image_.fd_, self->buffer_.data(), size_t(BlockSize), off_t(self->position_)); });
        if (n < 0) {
            archive_set_error(a, errno, "%s", std::strerror(errno));
            self->readFailed_ = true;
            return -1;
        }
        self->position_ += n;
        self->image_.bytesRead_ += n;
        *block = self->buffer_.data();
        return n;
    }
    static la_int64_t skipBytes(struct archive *, void *data, la_int64_t request)
    {
        auto *self = static_cast<Reader *>(data);
        // Short of the end: libarchive then finds the image cut short.
        const qint64 step = std::clamp<qint64>(self->image_.imageSize_ - self->position_, 0, request);
        self->position_ += step;
        return step;
    }

    const IsoImage &image_;
    struct archive *archive_;
    qint64 position_ = 0;
    bool readFailed_ = false;
    std::vector<char> buffer_ = std::vector<char>(size_t(BlockSize));
};

namespace {

// Up to `length` bytes of the entry the reader stands at; fewer at its end,
// -1 when the image cannot be read.
qint64 readData(struct archive *a, char *to, qint64 length)
{
    return files::sys::readFully(
        to, length, [&](char *at, qint64 wanted, qint64) { return archive_read_data(a, at, size_t(wanted)); });
}

// A file of the image read from its start, for a copy.
class IsoFile : public files::CopySource {
public:
    IsoFile(std::shared_ptr<const IsoImage> image, std::unique_ptr<IsoImage::Reader> reader, qint64 size)
        : image_(std::move(image)), reader_(std::move(reader)), size_(size)
    {}
    qint64 size() const override { return size_; }
    qint64 read(char *to, qint64 length) override
    {
        const qint64 got = readData(reader_->get(), to, length);
        if (got < 0)
            errno = EIO;
        return got;
    }
    bool unchanged() const override { return image_->unchanged(); }

private:
    std::shared_ptr<const IsoImage> image_;
    std::unique_ptr<IsoImage::Reader> reader_;
    qint64 size_;
};

} // namespace

std::shared_ptr<const IsoImage> IsoImage::open(const QString &path)
{
    std::shared_ptr<IsoImage> image(new IsoImage(path));
    image->fd_ = files::sys::openRegular(files::sys::encode(path));
    struct stat st {};
    if (image->fd_ < 0 || ::fstat(image->fd_, &st) != 0)
        throw cannotReadImage(path, files::sys::openReason(errno));
    image->imageSize_ = st.st_size;
    image->modified_ = st.st_mtim;
    image->readFolderRecords();
    return image;
}

IsoImage::IsoImage(const QString &path) : path_(path)
{
    Node root;
    root.attributes = files::Directory | files::ReadOnly;
    nodes_.push_back(root);
    byStored_.insert(QByteArray(), 0);
}

IsoImage::~IsoImage()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString IsoImage::rootName() const
{
    return files::extractFileName(path_);
}

bool IsoImage::unchanged() const
{
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && st.st_size == imageSize_ && st.st_mtim.tv_sec == modified_.tv_sec
           && st.st_mtim.tv_nsec == modified_.tv_nsec;
}

QString IsoImage::formatProblem() const
{
    char head[16] = {};
    const ssize_t got = retry([&] { return ::pread(fd_, head, sizeof head, 0); });
    if (got >= 0)
        bytesRead_ += got;
    static const char sync[12] = {0, '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', 0};
    if (got >= 12 && std::memcmp(head, sync, sizeof sync) == 0)
        return QStringLiteral(
            "a raw CD image (BIN) of 2352-byte sectors, not an ISO 9660 image; convert it to ISO first");
    const QByteArray start = QByteArray(head, int(std::max<ssize_t>(got, 0))).trimmed().toUpper();
    if (start.startsWith("FILE ") || start.startsWith("REM ") || start.startsWith("TRACK "))
        return QStringLiteral(
            "a CUE sheet, not an ISO 9660 image; the BIN image it describes must be converted to ISO first");
    if (got == 0)
        return QStringLiteral("the file is empty, not an ISO 9660 image");
    // The primary volume descriptor's mark where ISO 9660 puts it: an image, damaged.
    char mark[5] = {};
    if (retry([&] { return ::pread(fd_, mark, sizeof mark, 16 * 2048 + 1); }) == ssize_t(sizeof mark)
        && std::memcmp(mark, "CD001", sizeof mark) == 0)
        return QStringLiteral("the image is damaged: its volume descriptor cannot be read");
    return QStringLiteral("not an ISO 9660 image");
}

QString IsoImage::cutShort() const
{
    // The primary volume descriptor tells the volume's size in logical blocks.
    unsigned char pvd[130] = {};
    const ssize_t got = retry([&] { return ::pread(fd_, pvd, sizeof pvd, 16 * 2048); });
    if (got != ssize_t(sizeof pvd))
        return {};
    bytesRead_ += got;
    const qint64 volume = qint64(qFromLittleEndian<quint32>(pvd + 80)) * qFromLittleEndian<quint16>(pvd + 128);
    if (volume <= imageSize_)
        return {};
    return QStringLiteral("the image is cut short: it holds %1 of the %2 bytes of its volume")
        .arg(imageSize_)
        .arg(volume);
}

void IsoImage::readFolderRecords()
{
    Reader reader(*this);
    const Utf8LocaleScope utf8;
    // The ISO 9660 reader takes the file or not when it is opened or at its first header.
    const auto notIso = [&] { return !reader.readFailed() && archive_format(reader.get()) == 0; };
    if (!reader.open())
        throw cannotReadImage(path_, notIso() ? formatProblem() : failureOf(reader.get()));
    for (int header = 0;; ++header) {
        struct archive_entry *entry = nullptr;
        const int rc = archive_read_next_header(reader.get(), &entry);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc < ARCHIVE_WARN) {
            if (header == 0 && notIso())
                throw cannotReadImage(path_, formatProblem());
            const QString shortBy = cutShort();
            throw cannotReadImage(path_, shortBy.isEmpty()
                                             ? QStringLiteral("the image is damaged: ") + failureOf(reader.get())
                                             : shortBy);
        }
        if (header == 0)
            if (const QString shortBy = cutShort(); !shortBy.isEmpty())
                throw cannotReadImage(path_, shortBy);
        const char *raw = archive_entry_pathname(entry);
        if (!raw)
            throw cannotReadImage(path_, QStringLiteral("the image is damaged: a name cannot be read"));
        headers_.push_back(QByteArray(raw));
        addNode(entry, header);
    }
    followLinks();
}

int IsoImage::walk(int from, const QList<QByteArray> &parts, bool followLast, int &hops) const
{
    QList<QByteArray> steps = parts;
    steps.removeIf([](const QByteArray &part) { return part.isEmpty() || part == "."; });
    int at = from;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        if (steps[i] == "..") {
            if (at == 0)
                return -1; // above the image's top: the disk's, not the image's
            at = nodes_[size_t(at)].parent;
            continue;
        }
        const QByteArray &key = nodes_[size_t(at)].key;
        at = byStored_.value(key.isEmpty() ? steps[i] : key + '/' + steps[i], -1);
        if (at < 0 || nodes_[size_t(at)].linkedAway)
            return -1;
        if ((!last || followLast) && !nodes_[size_t(at)].linkTarget.isEmpty())
            at = linkedNode(at, hops);
        if (at < 0 || (!last && !(nodes_[size_t(at)].attributes & files::Directory)))
            return -1;
    }
    return at;
}

int IsoImage::linkedNode(int link, int &hops) const
{
    // As many as the disk follows before it gives up on a loop.
    if (++hops > 40)
        return -1;
    const Node &node = nodes_[size_t(link)];
    if (node.linkTarget.startsWith('/'))
        return -1; // the disk's, not the image's
    return walk(node.parent, node.linkTarget.split('/'), true, hops);
}

void IsoImage::followLinks()
{
    // Each link to its end first, so a link to a link reads as what the last names.
    std::vector<std::pair<int, int>> followed;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].linkTarget.isEmpty())
            continue;
        int hops = 0;
        followed.emplace_back(int(i), linkedNode(int(i), hops));
    }
    for (const auto &[link, target] : followed) {
        Node &node = nodes_[size_t(link)];
        // Nowhere or round in a loop, which the disk cannot follow either.
        if (target < 0) {
            node.linkedAway = true;
            continue;
        }
        const Node &end = nodes_[size_t(target)];
        if (end.attributes & files::Directory)
            node.folder = target; // entered as that folder, under the link's name
        else
            node.header = end.header;
        node.regular = end.regular;
        node.size = end.size;
        node.modified = end.modified;
        node.attributes = (end.attributes & ~quint32(files::Hidden)) | (node.attributes & files::Hidden);
    }
}

void IsoImage::addNode(struct archive_entry *entry, int header)
{
    const mode_t mode = archive_entry_mode(entry);
    const QByteArray stored = headers_.back();
    QList<QByteArray> parts = stored.split('/');
    parts.removeIf([](const QByteArray &part) { return part.isEmpty(); });
    if (!parts.isEmpty() && parts.first() == ".")
        parts.removeFirst(); // the top's own record, and what a reader may put before every path
    if (parts.isEmpty()) {
        nodes_[0].modified = archive_entry_mtime(entry);
        return;
    }
    // Rock Ridge can name an entry "." or "..": another record of the folder
    // itself or its parent, which the disk's listing leaves out too. Taken
    // for a name, it would be listed as a file or put in the folder's place.
    if (parts.contains(".") || parts.contains(".."))
        return;
    // A folder may be met first through one of its files.
    int parent = 0;
    QByteArray key;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        key += (key.isEmpty() ? "" : "/") + parts[i];
        parent = nodeFor(key, parts[i], parent, files::Directory | files::ReadOnly);
    }
    key += (key.isEmpty() ? "" : "/") + parts.last();
    const int at = nodeFor(key, parts.last(), parent, 0);
    Node &node = nodes_[size_t(at)];
    node.attributes = attributesOf(node.name, mode);
    node.modified = archive_entry_mtime(entry);
    // Anything else (a FIFO, a device) is listed as on the disk and refused
    // when read, never left out unsaid; links are followed once the image's
    // every name is known.
    node.regular = S_ISREG(mode);
    if (S_ISLNK(mode))
        if (const char *target = archive_entry_symlink(entry))
            node.linkTarget = target;
    node.header = header;
    node.size = node.regular ? archive_entry_size(entry) : 0;
    // A hard link's data are its target's, which the reader gave before it.
    if (const char *target = archive_entry_hardlink(entry)) {
        if (const int linked = byStored_.value(QByteArray(target), -1); linked > 0) {
            node.header = nodes_[size_t(linked)].header;
            node.size = nodes_[size_t(linked)].size;
            node.regular = nodes_[size_t(linked)].regular;
        }
    }
}

int IsoImage::nodeFor(const QByteArray &key, const QByteArray &name, int parent, quint32 attributes)
{
    if (const int known = byStored_.value(key, -1); known >= 0)
        return known;
    Node node;
    node.name = files::sys::decode(name.constData());
    node.key = key;
    node.parent = parent;
    node.attributes = attributes;
    nodes_.push_back(node);
    const int at = int(nodes_.size() - 1);
    nodes_[size_t(parent)].children.push_back(at);
    byStored_.insert(key, at);
    return at;
}

int IsoImage::find(const QString &path) const
{
    const QString clean = QDir::cleanPath(path);
    if (clean == path_)
        return 0;
    if (!clean.startsWith(path_ + u'/'))
        return -1;
    int hops = 0;
    return walk(0, files::sys::encode(clean.mid(path_.size() + 1)).split('/'), false, hops);
}

files::SearchRec IsoImage::record(const Node &node) const
{
    files::SearchRec rec;
    rec.name = node.name;
    rec.size = node.size;
    rec.lastWrite = QDateTime::fromSecsSinceEpoch(node.modified, Qt::LocalTime);
    rec.attributes = node.attributes;
    rec.regular = node.regular;
    return rec;
}

QList<files::SearchRec> IsoImage::entries(const QString &folder, const NameFilter &wanted) const
{
    QList<files::SearchRec> found;
    int at = find(folder);
    if (at >= 0 && nodes_[size_t(at)].folder >= 0)
        at = nodes_[size_t(at)].folder;
    if (at < 0)
        return found;
    for (const int child : nodes_[size_t(at)].children)
        if (!nodes_[size_t(child)].linkedAway && wanted(nodes_[size_t(child)].name))
            found.append(record(nodes_[size_t(child)]));
    return found;
}

std::optional<files::SearchRec> IsoImage::entry(const QString &path) const
{
    const int at = find(path);
    if (at < 0)
        return std::nullopt;
    files::SearchRec rec = record(nodes_[size_t(at)]);
    if (at == 0)
        rec.name = rootName();
    return rec;
}

int IsoImage::reachCode(const QString &path) const
{
    return find(path) < 0 ? 2 : 0;
}

std::unique_ptr<IsoImage::Reader> IsoImage::readerAt(const QString &path) const
{
    const int at = find(path);
    if (at < 0)
        throw cannotReadFile(path, files::sys::reason(ENOENT));
    const Node &node = nodes_[size_t(at)];
    if (!node.regular || node.header < 0)
        throw cannotReadFile(path, QStringLiteral("not a regular file"));
    if (!unchanged())
        throw cannotReadFile(path, QStringLiteral("the image %1 changed since it was opened").arg(path_));
    auto reader = std::make_unique<Reader>(*this);
    const Utf8LocaleScope utf8;
    if (!reader->open())
        throw cannotReadFile(path, failureOf(reader->get()));
    struct archive_entry *entry = nullptr;
    for (int header = 0; header <= node.header; ++header) {
        const int rc = archive_read_next_header(reader->get(), &entry);
        if (rc == ARCHIVE_EOF)
            throw cannotReadFile(path, QStringLiteral("the image ends before it"));
        if (rc < ARCHIVE_WARN)
            throw cannotReadFile(path, failureOf(reader->get()));
    }
    // The same entry as the folder records named, or the image is not the one read.
    const char *raw = archive_entry_pathname(entry);
    if (!raw || headers_[size_t(node.header)] != raw)
        throw cannotReadFile(path, QStringLiteral("the image %1 changed since it was opened").arg(path_));
    return reader;
}

files::FileHead IsoImage::readHead(const QString &path, qint64 limit) const
{
    const std::unique_ptr<Reader> reader = readerAt(path);
    const qint64 size = nodes_[size_t(find(path))].size;
    files::FileHead head;
    head.size = size;
    head.bytes.resize(qsizetype(std::min(limit, size)));
    const qint64 got = readData(reader->get(), head.bytes.data(), head.bytes.size());
    if (got < 0)
        throw cannotReadFile(path, failureOf(reader->get()));
    head.bytes.truncate(qsizetype(got));
    return head;
}

int IsoImage::openError(const QString &path) const
{
    const int at = find(path);
    if (at < 0)
        return ENOENT;
    if (!nodes_[size_t(at)].regular || nodes_[size_t(at)].header < 0)
        return ENOTSUP; // as the disk's open says of a FIFO or a device: not a regular file
    return unchanged() ? EIO : ESTALE;
}

std::unique_ptr<files::CopySource> IsoImage::openFile(const QString &path) const
{
    try {
        std::unique_ptr<Reader> reader = readerAt(path);
        return std::make_unique<IsoFile>(shared_from_this(), std::move(reader), nodes_[size_t(find(path))].size);
    } catch (const Error &) {
        errno = openError(path);
        return nullptr;
    }
}

// A file of the image whose bytes stand in one piece, read where they stand.
class IsoImage::Extent : public RandomFile {
public:
    Extent(std::shared_ptr<const IsoImage> image, qint64 start, qint64 size)
        : image_(std::move(image)), start_(start), size_(size)
    {}
    qint64 size() const override { return size_; }
    qint64 readAt(qint64 offset, char *to, qint64 length) override
    {
        // Another image in its place has other bytes there.
        if (!image_->unchanged()) {
            errno = ESTALE;
            return -1;
        }
        const qint64 wanted = std::clamp<qint64>(size_ - offset, 0, length);
        const qint64 got = preadAll(image_->fd_, start_ + offset, to, wanted);
        if (got > 0)
            image_->bytesRead_ += got;
        return got;
    }

private:
    std::shared_ptr<const IsoImage> image_;
    qint64 start_, size_;
};

std::unique_ptr<RandomFile> IsoImage::openRandom(const QString &path) const
{
    std::unique_ptr<Reader> reader;
    try {
        reader = readerAt(path);
    } catch (const Error &) {
        errno = openError(path);
        return nullptr;
    }
    const qint64 size = nodes_[size_t(find(path))].size;
    // At its header the reader stands at the file's first byte. The bytes
    // are taken to stand in one piece from there when what the reader
    // gives matches them; a compressed file's do not, nor does a file of
    // several extents (over 4 GiB), which no CD holds.
    const qint64 start = archive_filter_bytes(reader->get(), 0);
    const qint64 probe = std::min(size, BlockSize);
    std::vector<char> given(static_cast<size_t>(probe)), there(static_cast<size_t>(probe));
    if (start < 0 || start + size > imageSize_ || size >= (qint64(1) << 32)
        || readData(reader->get(), given.data(), probe) != probe || preadAll(fd_, start, there.data(), probe) != probe
        || given != there) {
        errno = ENOTSUP;
        return nullptr;
    }
    bytesRead_ += probe;
    return std::make_unique<Extent>(shared_from_this(), start, size);
}

QString IsoImage::resolveFolder(const QString &path) const
{
    const QString clean = QDir::cleanPath(path);
    const auto cannot = [&](int error) {
        return Error(QStringLiteral("Cannot change to folder %1: %2").arg(path, files::sys::reason(error)));
    };
    if (clean == path_)
        return path_;
    if (!clean.startsWith(path_ + u'/'))
        throw cannot(ENOENT);
    // A CD's names match without regard to case, as on the disk it came from.
    QString resolved = path_;
    for (const QString &part : clean.mid(path_.size() + 1).split(u'/', Qt::SkipEmptyParts)) {
        const QString name = findNameNoCase(*this, resolved, part);
        if (name.isEmpty())
            throw cannot(ENOENT);
        resolved = joinPath(resolved, name);
        if (!isFolder(*this, resolved))
            throw cannot(ENOTDIR);
    }
    // Links resolved, as the disk resolves them: the folder is where its files are.
    int at = find(resolved);
    if (nodes_[size_t(at)].folder >= 0)
        at = nodes_[size_t(at)].folder;
    QString real;
    for (; at > 0; at = nodes_[size_t(at)].parent)
        real.prepend(u'/' + nodes_[size_t(at)].name);
    return path_ + real;
}

} // namespace jk::cd
