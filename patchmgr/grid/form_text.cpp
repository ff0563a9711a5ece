/*
 * Turns the text of a form description into a tree of objects, properties and values, and reads
 * single values back as int, text or bool. The lexer cuts tokens on demand; the parser holds one
 * token of lookahead and has one method per grammar rule, nesting items through parseProperties
 * and parseValue. Syntax errors and values of the wrong kind end in formError, which throws, so a
 * caller gets a complete object or an Error. Property names are not checked here, and a value's
 * kind is checked when it is read.
 */
#include "patchmgr/grid/form_text.h"

#include "platform/errors.h"

#include <climits>

namespace jk::grid {

namespace {

// The default kind is End, so a fresh token already stands for the end of the text; number is
// filled for Number tokens alone.
struct Token {
    enum Kind { Ident, Number, String, Symbol, End } kind = End;
    QString text;
    qint64 number = 0;
    int line = 0;
};

class Lexer {
public:
    explicit Lexer(const QString &text) : text_(text) {}

    Token next()
    {
        skipBlanks();
        Token token;
        // Taken after the blanks, so that an error names the line the token starts on and not the
        // one where the previous token ended.
        token.line = line_;
        // Further calls at the end give End again. No closing bracket or word matches it, so the
        // parser's loops fail on an unclosed construct instead of spinning.
        if (pos_ >= text_.size())
            return token;
        const QChar c = text_[pos_];
        if (c.isLetter() || c == '_' || c == '$')
            return word(token);
        // A minus belongs to a number only directly before a digit; "- 5" fails as an unexpected
        // character.
        if (c.isDigit() || (c == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1].isDigit()))
            return number(token);
        if (c == '\'' || c == '#')
            return string(token);
        if (QStringLiteral("=:[](),<>").contains(c)) {
            token.kind = Token::Symbol;
            token.text = c;
            ++pos_;
            return token;
        }
        formError(line_, QStringLiteral("unexpected character '%1'").arg(c));
    }

private:
    void skipBlanks()
    {
        // Lines are counted here alone, which is enough because the other tokens cannot contain a
        // line break: a quoted text that meets one fails.
        while (pos_ < text_.size() && text_[pos_].isSpace()) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
    }

    Token word(Token &token)
    {
        const int start = pos_++;
        // Dots are part of the name, so Title.Caption arrives as a single Ident; a "$" can only
        // begin one.
        while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == '_' || text_[pos_] == '.'))
            ++pos_;
        token.kind = Token::Ident;
        token.text = text_.mid(start, pos_ - start);
        return token;
    }

    Token number(Token &token)
    {
        const int start = pos_++;
        while (pos_ < text_.size() && text_[pos_].isDigit())
            ++pos_;
        bool ok = false;
        token.kind = Token::Number;
        token.text = text_.mid(start, pos_ - start);
        token.number = token.text.toLongLong(&ok);
        // Held to the int range although the field is wider: 2147483648 fails here, and formInt
        // can later narrow the value without loss.
        if (!ok || token.number < INT_MIN || token.number > INT_MAX)
            formError(line_, QStringLiteral("number out of range"));
        return token;
    }

    // 'text' with '' for a quote, and #code for a single character,
    // concatenated without blanks: 'a'#13'b'.
    Token string(Token &token)
    {
        token.kind = Token::String;
        while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
            if (text_[pos_] == '#') {
                const int start = ++pos_;
                while (pos_ < text_.size() && text_[pos_].isDigit())
                    ++pos_;
                bool ok = false;
                const uint code = text_.mid(start, pos_ - start).toUInt(&ok);
                // A "#" without digits leaves an empty text, which toUInt refuses. The upper limit
                // is what one UTF-16 unit holds.
                if (!ok || code > 0xffff)
                    formError(line_, QStringLiteral("bad character code"));
                token.text += QChar(char16_t(code));
                continue;
            }
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size() || text_[pos_] == '\n')
                    formError(line_, QStringLiteral("unterminated string"));
                if (text_[pos_] == '\'') {
                    // The character after a quote decides before the piece is closed: 'it''s'
                    // yields it's, whereas closing first would read two pieces and lose the quote.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        token.text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                token.text += text_[pos_++];
            }
        }
        return token;
    }

    // A reference, so the source text must outlive the lexer. In parseFormObject the parser is a
    // temporary that ends before the caller's text does.
    const QString &text_;
    int pos_ = 0;
    int line_ = 1;
};

class Parser {
public:
    // Reads the first token at once, because each rule expects token_ to be the first one not yet
    // consumed.
    explicit Parser(const QString &text) : lexer_(text) { advance(); }

    // object Name: Class ... end
    FormObject parseObject()
    {
        FormObject object;
        expectWord("object");
        object.name = expectIdent();
        expectSymbol(":");
        // Must come before expectIdent, which moves on and leaves token_ on whatever follows the
        // class name, often a line further down.
        object.classLine = token_.line;
        object.className = expectIdent();
        object.properties = parseProperties();
        expectWord("end");
        if (token_.kind != Token::End)
            formError(token_.line, QStringLiteral("text after the end of the object"));
        return object;
    }

private:
    void advance() { token_ = lexer_.next(); }

    bool atWord(const char *word) const { return token_.kind == Token::Ident && token_.text == QLatin1String(word); }
    bool atSymbol(const char *symbol) const
    {
        return token_.kind == Token::Symbol && token_.text == QLatin1String(symbol);
    }

    void expectWord(const char *word)
    {
        if (!atWord(word))
            formError(token_.line, QStringLiteral("'%1' expected").arg(QLatin1String(word)));
        advance();
    }

    void expectSymbol(const char *symbol)
    {
        if (!atSymbol(symbol))
            formError(token_.line, QStringLiteral("'%1' expected").arg(QLatin1String(symbol)));
        advance();
    }

    QString expectIdent()
    {
        if (token_.kind != Token::Ident)
            formError(token_.line, QStringLiteral("name expected"));
        const QString text = token_.text;
        advance();
        return text;
    }

    QList<FormProperty> parseProperties()
    {
        QList<FormProperty> properties;
        // Stops at "end" without consuming it; the caller expects that word and so reports
        // anything else found here. As a result no property can be named end.
        while (token_.kind == Token::Ident && !atWord("end")) {
            FormProperty property;
            property.line = token_.line;
            property.name = expectIdent();
            expectSymbol("=");
            property.value = parseValue();
            properties.append(property);
        }
        return properties;
    }

    FormValue parseValue()
    {
        FormValue value;
        switch (token_.kind) {
        case Token::Ident:
            value.kind = FormValue::Ident;
            value.text = token_.text;
            advance();
            return value;
        case Token::Number:
            value.kind = FormValue::Number;
            value.number = token_.number;
            advance();
            return value;
        case Token::String:
            value.kind = FormValue::String;
            value.text = token_.text;
            advance();
            return value;
        default: break;
        }
        // Brackets share the kind Symbol, so the character itself selects the rule; each rule then
        // skips its opening bracket unchecked.
        if (atSymbol("["))
            return parseSet();
        if (atSymbol("("))
            return parseList();
        if (atSymbol("<"))
            return parseItems();
        formError(token_.line, QStringLiteral("value expected"));
    }

    FormValue parseSet()
    {
        FormValue value;
        value.kind = FormValue::Set;
        advance();
        while (!atSymbol("]")) {
            // A comma is due before each member but the first, so [] is an empty set and [a,]
            // fails for want of a name.
            if (!value.set.isEmpty())
                expectSymbol(",");
            value.set.append(expectIdent());
        }
        advance();
        return value;
    }

    FormValue parseList()
    {
        FormValue value;
        value.kind = FormValue::List;
        advance();
        // Blanks alone separate the numbers; a comma fails as "number expected".
        while (!atSymbol(")")) {
            if (token_.kind != Token::Number)
                formError(token_.line, QStringLiteral("number expected"));
            value.list.append(token_.number);
            advance();
        }
        advance();
        return value;
    }

    FormValue parseItems()
    {
        FormValue value;
        value.kind = FormValue::Items;
        advance();
        while (!atSymbol(">")) {
            expectWord("item");
            // Each item gets its own property list, whose values may again be items.
            value.items.append(parseProperties());
            expectWord("end");
        }
        advance();
        return value;
    }

    Lexer lexer_;
    Token token_;
};

} // namespace

void formError(int line, const QString &what)
{
    // The message goes in last, so a percent sequence quoted from the description is not taken for
    // a placeholder.
    throw Error(QStringLiteral("Invalid grid description in line %1: %2").arg(line).arg(what));
}

FormObject parseFormObject(const QString &text)
{
    return Parser(text).parseObject();
}

int formInt(const FormProperty &p)
{
    if (p.value.kind != FormValue::Number)
        formError(p.line, QStringLiteral("%1 needs a number").arg(p.name));
    return int(p.value.number);
}

QString formText(const FormProperty &p)
{
    if (p.value.kind != FormValue::String)
        formError(p.line, QStringLiteral("%1 needs a quoted text").arg(p.name));
    return p.value.text;
}

bool formBool(const FormProperty &p)
{
    // The comparison is case-sensitive: true, or the number 1, is refused.
    if (p.value.kind == FormValue::Ident && p.value.text == QLatin1String("True"))
        return true;
    if (p.value.kind == FormValue::Ident && p.value.text == QLatin1String("False"))
        return false;
    formError(p.line, QStringLiteral("%1 needs True or False").arg(p.name));
}

} // namespace jk::grid
