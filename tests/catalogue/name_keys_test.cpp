/*
 * Holds the precomputed name keys and the listing's sort to the order that QCollator gives when it
 * ignores case. Names are first compared directly, pair by pair, under several locales; then real
 * files are read into a TFileListing, sorted, and compared with a fixed or a separately computed
 * order. The listing takes its locale from the process-wide default, so the tests swap that
 * default through a guard object that has to live until the sorting is done.
 */
#include "menu/catalogue/file_listing.h"
#include "menu/catalogue/name_keys.h"
#include "menu/catalogue/quick_sort.h"
#include "support/temp_tree.h"

#include <QCollator>

#include <gtest/gtest.h>

namespace {

using jk::test::TempTree;

// Names that trip up shortcuts: case, digits, punctuation, dots, umlauts,
// folding that leaves ASCII (Kelvin sign, long s), dotted and dotless i,
// text outside the BMP, the empty extension, and names around 16 bytes long.
// clang-format off
const QStringList awkwardNames = {
    "", "a", "A", "a.zip", "A.ZIP", "a.ZIP", "b.zip", "B.ZIP", "Zebra.zip", "zebra.zip",
    "addon9.zip", "addon10.zip", "addon09.zip", "addon_1.zip", "addon-1.zip", "addon 1.zip",
    "addon1.zip", "addon1..zip", ".zip", ".ZIP", ".gob", "..", "a.b.c", "~x", "[x]", "0", "9",
    QString::fromUtf8("Äpfel.zip"), QString::fromUtf8("äpfel.ZIP"), "Apfel.zip", "apfel.zip",
    "Aepfel.zip", QString::fromUtf8("Ärger.gob"), QString::fromUtf8("Öl.zip"), "Ol.zip",
    QString::fromUtf8("Übel.zip"), QString::fromUtf8("straße.zip"), "STRASSE.zip", "strasse.zip",
    QString::fromUtf8("ß"), "ss", QString::fromUtf8("é"), "e", QString::fromUtf8("É"),
    QString::fromUtf8("\u212A.zip"), "k.zip", "K.zip", QString::fromUtf8("\u017F.zip"), "s.zip",
    QString::fromUtf8("\u0130.zip"), QString::fromUtf8("\u0131.zip"), "i.zip", "I.zip",
    QString::fromUtf8("\U00010400.zip"), QString::fromUtf8("\U00010428.zip"), QString::fromUtf8("\uFFFD"),
    QString::fromUtf8("\u00B5"), QString::fromUtf8("\u03BC"), QString("ab") + QChar(0), "ab",
    "a-very-long-name-01.zip", "A-VERY-LONG-NAME-01.ZIP", "a-very-long-name-01.zip.bak", "a-very-long-name-1.zip",
    "exactly16bytes.z", "EXACTLY16BYTES.Z", "exactly16bytes.zz", "exactly16bytes.",
    QString::fromUtf8("a-very-long-näme-01.zip"),
};
// clang-format on

const QList<QLocale> testLocales = {
    QLocale::c(),
    QLocale(QLocale::German, QLocale::Germany),
    QLocale(QLocale::English, QLocale::UnitedStates),
    QLocale(QLocale::Swedish, QLocale::Sweden),
    QLocale(QLocale::Turkish, QLocale::Turkey),
};

// Makes the listing's default locale the given one for a while.
class DefaultLocale {
public:
    // The old default is already in saved_ here, since members are initialised before the
    // constructor body runs.
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(saved_); }
    // A copy would restore the saved locale a second time, perhaps over a default set in between.
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    // A default-constructed QLocale takes on the default in force at that moment, which is how the
    // old value is captured without naming it.
    QLocale saved_;
};

// QCollator promises only the sign of its result, while the keys return exactly -1, 0 or 1.
// Reducing 5 to 1 - 0 = 1 and -3 to 0 - 1 = -1 makes the two comparable with EXPECT_EQ.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(NameKeys, KeysAgreeWithTheCollatorOnEveryPair)
{
    for (const QLocale &locale : testLocales) {
        // Built from the whole list in its own order, so position i in the keys is
        // awkwardNames[i].
        const jk::NameKeys keys(std::vector<QString>(awkwardNames.begin(), awkwardNames.end()), locale);
        QCollator collator(locale);
        // The keys treat case variants as equal; without this setting the collator would tell
        // "a.zip" from "A.ZIP" and the pairs would disagree.
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (int i = 0; i < keys.size(); ++i) {
            // Starts at 0 and not at i, so both directions of a pair and a name against itself are
            // covered.
            for (int j = 0; j < keys.size(); ++j) {
                EXPECT_EQ(keys.compare(i, j), sign(collator.compare(awkwardNames[i], awkwardNames[j])))
                    << locale.name().toStdString() << ": \"" << awkwardNames[i].toStdString() << "\" vs \""
                    << awkwardNames[j].toStdString() << '"';
            }
        }
    }
}

TEST(NameKeys, CaseIsIgnoredButTheLocaleDecides)
{
    struct Case {
        QLocale locale;
        QString a, b;
        int result;
    };
    // The same pair can change sides with the locale: "Zebra" comes before "äpfel" by code unit
    // and in Swedish, where ä follows z, but after it in German, where ä sorts with a. In German
    // the umlaut counts only when the base letters tie: "Äpfel" follows "apfel" yet precedes
    // "apfelb". The stem "a-very-long-name" is exactly 16 characters, so "-01" and "-02" differ
    // beyond that length.
    const Case cases[] = {
        {QLocale::c(), "addon.ZIP", "ADDON.zip", 0},
        {QLocale::c(), "a_b", "a-b", 1}, // code units: '_' after '-'
        {QLocale::c(), "Zebra", QString::fromUtf8("äpfel"), -1},
        {QLocale::c(), "addon10", "addon9", -1}, // no number order
        {QLocale::c(), "ab", QString("ab") + QChar(0), -1},
        {QLocale::c(), "a-very-long-name-01.zip", "A-VERY-LONG-NAME-02.ZIP", -1}, // past the first 16
        {QLocale::c(), "a-very-long-name-01.zip", "A-VERY-LONG-NAME-01.ZIP.bak", -1},
        {QLocale::c(), "exactly16bytes.z", "EXACTLY16BYTES.Z", 0},
        {QLocale(QLocale::German, QLocale::Germany), "addon.ZIP", "ADDON.zip", 0},
        {QLocale(QLocale::German, QLocale::Germany), "Zebra", QString::fromUtf8("äpfel"), 1},
        {QLocale(QLocale::German, QLocale::Germany), "apfel", QString::fromUtf8("Äpfel"), -1},
        {QLocale(QLocale::German, QLocale::Germany), QString::fromUtf8("Äpfel"), "apfelb", -1},
        {QLocale(QLocale::German, QLocale::Germany), "addon10", "addon9", -1},
        {QLocale(QLocale::Swedish, QLocale::Sweden), "Zebra", QString::fromUtf8("äpfel"), -1},
    };
    for (const Case &c : cases) {
        const jk::NameKeys keys({c.a, c.b}, c.locale);
        EXPECT_EQ(keys.compare(0, 1), c.result)
            << c.locale.name().toStdString() << ": " << c.a.toStdString() << " vs " << c.b.toStdString();
        // Swapping the arguments must flip the sign, or a sort using the keys could contradict
        // itself.
        EXPECT_EQ(keys.compare(1, 0), -c.result) << c.locale.name().toStdString() << ": " << c.a.toStdString();
    }
}

QStringList listed(const jk::TFileListing &listing)
{
    QStringList result;
    for (int i = 0; i < listing.Count(); ++i)
        result << listing.GetFileName(i);
    return result;
}

TEST(NameKeys, ListingSortsByNameInTheDefaultLocale)
{
    TempTree tree;
    for (const char *name : {"Zebra.zip", "\xC3\xA4pfel.zip", "Apfel.ZIP", "banane.zip", "addon10.zip", "addon9.zip"})
        tree.write(QString::fromUtf8(name));
    struct Case {
        QLocale locale;
        QStringList order;
    };
    // By code unit "äpfel.zip" ends up last, since ä lies above z; German places it right after
    // "Apfel.ZIP". Both put "addon10" before "addon9", because '1' is less than '9'.
    const Case cases[] = {
        {QLocale::c(),
         {"addon10.zip", "addon9.zip", "Apfel.ZIP", "banane.zip", "Zebra.zip", QString::fromUtf8("äpfel.zip")}},
        {QLocale(QLocale::German, QLocale::Germany),
         {"addon10.zip", "addon9.zip", "Apfel.ZIP", QString::fromUtf8("äpfel.zip"), "banane.zip", "Zebra.zip"}},
    };
    for (const Case &c : cases) {
        // Has to come before the sorting, and goes back to the former locale at the end of the
        // pass.
        const DefaultLocale locale(c.locale);
        jk::TFileListing listing;
        // Six includes "Apfel.ZIP", so the mask must ignore case.
        ASSERT_EQ(listing.ReadFolder(tree.root(), "*.zip"), 6);
        listing.SortFiles(jk::SortByName, true);
        EXPECT_EQ(listed(listing), c.order) << c.locale.name().toStdString();
        listing.SortFiles(jk::SortByName, false);
        // A plain reversal is right only because no two of these six names are equal without case;
        // ties would need the pairwise check used in the next test.
        QStringList reversed(c.order.rbegin(), c.order.rend());
        EXPECT_EQ(listed(listing), reversed) << c.locale.name().toStdString();
    }
}

// The keyed sort must give the very order a collator comparison per pair
// gives, including where equal names (case variants) end up.
TEST(NameKeys, ListingOrderMatchesThePairwiseSortIncludingTies)
{
    TempTree tree;
    const QStringList stems = {"addon",
                               "Addon",
                               "ADDON",
                               QString::fromUtf8("Äddon"),
                               QString::fromUtf8("äddon"),
                               "add_on",
                               "add-on",
                               "add on",
                               QString::fromUtf8("straße"),
                               "STRASSE",
                               "a-very-long-addon-name",
                               "A-Very-Long-Addon-Name"};
    const QStringList extensions = {".zip", ".ZIP", ".Zip", ".gob", ".GOB", ""};
    // Counts the files, 12 stems * 5 numbers * 6 extensions = 360, and sets sizes that cycle from
    // 0 to 6 bytes. The count holds only on a file system that keeps "addon1.zip" and "Addon1.zip"
    // apart.
    int n = 0;
    for (const QString &stem : stems)
        for (int number : {1, 2, 10, 20, 100})
            for (const QString &extension : extensions)
                tree.write(stem + QString::number(number) + extension, QByteArray(n++ % 7, 'x'));

    for (const QLocale &locale : testLocales) {
        const DefaultLocale setDefault(locale);
        // QLocale() picks up the default set one line earlier, so these two lines cannot be
        // swapped. The braces matter as well: with parentheses this would declare a function.
        QCollator collator{QLocale()};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (const quint8 order : {jk::SortByName, jk::SortByExt}) {
            for (const bool ascending : {true, false}) {
                jk::TFileListing listing;
                ASSERT_EQ(listing.ReadFolder(tree.root(), "*"), n);
                // Taken before SortFiles, so both sorts start from the same sequence. Where equal
                // names end up depends on that start.
                QStringList expected = listed(listing);
                // Yields the part that is compared: the full name, or the text from the last dot
                // on. "addon1.zip" gives ".zip" and "addon1" gives an empty string, so names
                // without an extension tie with each other.
                const auto text = [&](const QString &name) {
                    if (order == jk::SortByName)
                        return name;
                    const qsizetype dot = name.lastIndexOf(u'.');
                    return dot < 0 ? QString() : name.mid(dot);
                };
                // Flips the comparison and not the finished list. A tie stays 0 in both
                // directions, so descending order need not mirror ascending order among equal
                // names.
                const int direction = ascending ? 1 : -1;
                jk::quickSort(expected, 0, int(expected.size()) - 1, [&](const QString &a, const QString &b) {
                    return direction * sign(collator.compare(text(a), text(b)));
                });
                listing.SortFiles(order, ascending);
                EXPECT_EQ(listed(listing), expected)
                    << locale.name().toStdString() << " order " << int(order) << " " << ascending;
            }
        }
    }
}

} // namespace
