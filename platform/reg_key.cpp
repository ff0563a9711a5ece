// Keys of a hive: their paths, read from the hive's text or owned, and their
// values, decoded from the text only when asked for.

#include "reg_hive.h"

#include "ascii_case.h"
#include "codepage.h"

#include <cstring>

namespace jk {

QString foldRegName(const QString &name)
{
    // Names are nearly always ASCII, where folding is lowering the letters.
    const char16_t *data = reinterpret_cast<const char16_t *>(name.constData());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (data[i] >= 0x80)
            return name.toCaseFolded();
    }
    QString folded(name.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = 0; i < name.size(); ++i)
        out[i] = asciiLowerUnit(data[i]);
    return folded;
}

// Replaces the value in its place in the list, or appends it. With "Path" held, writing "PATH"
// leaves one entry, still spelled "Path", with the new type and data.
void setRegValue(QList<RegValue> &values, const RegValue &value)
{
    const QString folded = foldRegName(value.name);
    for (RegValue &v : values) {
        if (foldRegName(v.name) == folded) {
            const QString keptName = v.name;
            v = value;
            v.name = keptName;
            return;
        }
    }
    values.append(value);
}

namespace {

// The path with each doubled backslash made single.
void appendUndoubled(QByteArray &out, QByteArrayView doubled)
{
    for (qsizetype i = 0; i < doubled.size(); ++i) {
        // Copies one byte of a pair and skips the other unread, so backslashes must come in pairs
        // here: a\\b becomes a\b.
        out += doubled[i];
        if (doubled[i] == '\\')
            ++i;
    }
}

} // namespace

// Extra is held by a unique pointer and has to be cloned, so that a change to one key does not
// show in the other.
RegKey::RegKey(const RegKey &other)
    : source_(other.source_), pathFrom_(other.pathFrom_), pathTo_(other.pathTo_), from_(other.from_), to_(other.to_),
      reader_(other.reader_), extra_(other.extra_ ? std::make_unique<Extra>(*other.extra_) : nullptr),
      pathIn_(other.pathIn_)
{}

RegKey &RegKey::operator=(const RegKey &other)
{
    // The copy is complete before this key changes, so a throw while copying leaves it as it was.
    // The temporary selects the move assignment; without one this line would call itself
    // endlessly.
    if (this != &other)
        *this = RegKey(other);
    return *this;
}

RegKey::~RegKey() = default;

RegKey::Extra &RegKey::extra()
{
    if (!extra_)
        extra_ = std::make_unique<Extra>();
    return *extra_;
}

void RegKey::setOwnPath(const QString &path)
{
    extra().path = path;
    pathIn_ = PathIn::Own;
}

QString RegKey::path() const
{
    switch (pathIn_) {
    case PathIn::Own: return extra_ ? extra_->path : QString();
    case PathIn::SourcePlain: return fromUtf8Piece(QByteArrayView(source_).sliced(pathFrom_, pathTo_ - pathFrom_));
    case PathIn::SourceDoubled: {
        QByteArray single;
        appendUndoubled(single, QByteArrayView(source_).sliced(pathFrom_, pathTo_ - pathFrom_));
        return QString::fromLatin1(single);
    }
    }
    return {};
}

void RegKey::appendPath(QByteArray &out) const
{
    const QByteArrayView raw = QByteArrayView(source_).sliced(pathFrom_, pathTo_ - pathFrom_);
    switch (pathIn_) {
    case PathIn::Own: out += path().toUtf8(); break;
    case PathIn::SourcePlain: out += raw; break;
    case PathIn::SourceDoubled: appendUndoubled(out, raw); break;
    }
}

// While reader_ is set the values exist only as text and are decoded anew on each call, the first
// range and then those in more, into one list. Without it they are the owned list in Extra.
QList<RegValue> RegKey::values() const
{
    if (!reader_)
        return extra_ ? extra_->values : QList<RegValue>();
    QList<RegValue> values;
    const QByteArrayView source(source_);
    reader_(source.sliced(from_, to_ - from_), values);
    if (extra_) {
        for (const auto &[from, to] : extra_->more)
            reader_(source.sliced(from, to - from), values);
    }
    return values;
}

std::optional<RegValue> RegKey::value(const QString &name) const
{
    const QString folded = foldRegName(name);
    for (const RegValue &v : values()) {
        if (foldRegName(v.name) == folded)
            return v;
    }
    return std::nullopt;
}

// Turns text ranges into an owned list. The decoding must come before reader_ is cleared, because
// values() chooses its origin by reader_.
void RegKey::materialise()
{
    if (!reader_)
        return;
    QList<RegValue> values = this->values();
    extra().values = std::move(values);
    extra_->more.clear();
    reader_ = nullptr;
}

void RegKey::ownPath()
{
    setOwnPath(path());
}

void RegKey::setValue(const RegValue &value)
{
    // Needed first: while reader_ is set, values() does not look at the owned list, and the new
    // value would stay unseen.
    materialise();
    setRegValue(extra().values, value);
}

// Only a key whose values are one unbroken range has such lines. The view points into source_, so
// it must not outlive that text.
std::optional<QByteArrayView> RegKey::sourceLines() const
{
    if (!reader_ || (extra_ && !extra_->more.isEmpty()))
        return std::nullopt;
    return QByteArrayView(source_).sliced(from_, to_ - from_);
}

std::optional<QByteArrayView> RegKey::sourceText(QByteArrayView root) const
{
    const std::optional<QByteArrayView> lines = sourceLines();
    if (!lines || pathIn_ != PathIn::SourcePlain || !lines->endsWith('\n') || from_ != pathTo_ + 2)
        return std::nullopt;
    const QByteArrayView text(source_);
    const bool below = pathTo_ > pathFrom_; // the root's line has no backslash
    const qsizetype start = pathFrom_ - (below ? 1 : 0) - root.size() - 1;
    if (start < 0 || (start > 0 && text[start - 1] != '\n') || text[start] != '['
        || std::memcmp(text.data() + start + 1, root.data(), size_t(root.size())) != 0
        || (below && text[pathFrom_ - 1] != '\\') || text[pathTo_] != ']' || text[pathTo_ + 1] != '\n')
        return std::nullopt;
    return text.sliced(start, to_ - start);
}

// Adds a range of text to the key in one of three ways: noted as a further range, decoded and
// merged into owned values, or taken as the key's only range.
void RegKey::addSourceLines(const QByteArray &source, qsizetype from, qsizetype to, RegValueReader reader)
{
    if (reader_) {
        // Two files' lines cannot mix; a second part of the same text can.
        if (source_.constData() == source.constData() && reader_ == reader) {
            extra().more.append({from, to});
            return;
        }
        materialise();
    }
    // Owned values cannot stand beside a reader, so the new lines are decoded now and win over
    // held ones: Size=1 followed by Size=2 leaves 2.
    if (extra_ && !extra_->values.isEmpty()) {
        QList<RegValue> added;
        reader(QByteArrayView(source).sliced(from, to - from), added);
        for (const RegValue &v : added)
            setRegValue(extra_->values, v);
        return;
    }
    // The path's offsets count within the old text, so the path has to be copied out before
    // source_ is replaced.
    if (source_.constData() != source.constData()) {
        if (pathIn_ != PathIn::Own)
            ownPath();
        source_ = source;
    }
    from_ = from;
    to_ = to;
    reader_ = reader;
}

std::optional<QStringList> splitKeyPath(const QString &path)
{
    QString rest = path;
    if (rest.startsWith(u'\\'))
        rest.remove(0, 1);
    if (rest.endsWith(u'\\'))
        rest.chop(1);
    if (rest.isEmpty())
        return QStringList{};
    const QStringList segments = rest.split(u'\\');
    for (const QString &s : segments) {
        if (s.isEmpty() || s.contains(u'\n') || s.contains(u'\r'))
            return std::nullopt;
    }
    return segments;
}

} // namespace jk
