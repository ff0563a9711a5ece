#pragma once
// The text format of a form description: objects of named properties whose
// values are names, numbers, quoted texts, sets, lists of numbers or lists
// of items, e.g.
//
//   object PropertyGrid: TadStringGrid
//     ColCount = 2
//     Options = [goFixedVertLine, goVertLine]
//     Columns = <
//       item
//         Ellipsis = True
//         Title.Caption = 'Property'
//       end>
//     ColWidths = (
//       64
//       267)
//   end
//
// This layer knows the syntax only; grid_form maps it onto the grid.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <utility>

namespace jk::grid {

struct FormProperty;

// One value as written; only the fields of its kind are set.
struct FormValue {
    enum Kind { Ident, Number, String, Set, List, Items } kind = Ident;
    QString text;
    qint64 number = 0;
    QStringList set;
    QList<qint64> list;
    QList<QList<FormProperty>> items;
};

struct FormProperty {
    QString name;
    FormValue value;
    int line = 0;
};

struct FormObject {
    QString name;
    QString className;
    int classLine = 0;
    QList<FormProperty> properties;
};

// Fails with jk::Error "Invalid grid description in line N: what".
[[noreturn]] void formError(int line, const QString &what);

// A malformed text fails with formError naming the line.
FormObject parseFormObject(const QString &text);

// Values of one kind; any other kind fails naming the property.
int formInt(const FormProperty &p);
QString formText(const FormProperty &p);
bool formBool(const FormProperty &p);

// An identifier that is one of names, as its index.
template <std::size_t N>
int formEnum(const FormProperty &p, const std::array<const char *, N> &names)
{
    if (p.value.kind == FormValue::Ident)
        for (std::size_t i = 0; i < N; ++i)
            if (p.value.text == QLatin1String(names[i]))
                return int(i);
    formError(p.line, QStringLiteral("%1 has no value %2").arg(p.name, p.value.text));
}

// A set of named flags, as their bits.
template <class Flag, std::size_t N>
int formSet(const FormProperty &p, const std::array<std::pair<const char *, Flag>, N> &names)
{
    if (p.value.kind != FormValue::Set)
        formError(p.line, QStringLiteral("%1 needs a set").arg(p.name));
    int bits = 0;
    for (const QString &member : p.value.set) {
        bool found = false;
        for (const auto &[name, flag] : names)
            if (member == QLatin1String(name)) {
                bits |= int(flag);
                found = true;
            }
        if (!found)
            formError(p.line, QStringLiteral("%1 has no member %2").arg(p.name, member));
    }
    return bits;
}

} // namespace jk::grid
