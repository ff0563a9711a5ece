/*
 * Edits one text over a cell and reports each change through OnEdited. Open remembers the original
 * text so that Escape can restore it; Escape, Return and the vertical arrows leave closing the
 * editor to the callbacks.
 */
#include "patchmgr/grid/inplace_editor.h"

#include <QKeyEvent>

namespace jk::grid {

TInplaceEdit::TInplaceEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("InplaceEditor"));
    setFrame(false);
    hide();
    // textEdited fires for the user's edits but not for setText, so code that sets a text calls
    // OnEdited itself.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (OnEdited)
            OnEdited(text);
    });
}

void TInplaceEdit::Open(const QRect &cell, const QString &text, const QString &mask, const QString *typed)
{
    // The mask comes first, so that the text is fitted to it.
    setInputMask(mask);
    original_ = text;
    setText(text);
    setGeometry(cell);
    show();
    setFocus();
    if (typed) {
        setText(*typed);
        if (OnEdited)
            OnEdited(*typed);
    } else {
        selectAll();
    }
}

void TInplaceEdit::Close(QWidget *focusTarget)
{
    if (!isVisible())
        return;
    // Asked before hide, which takes the focus away.
    const bool hadFocus = hasFocus();
    hide();
    if (hadFocus && focusTarget)
        focusTarget->setFocus();
}

void TInplaceEdit::Place(const QRect &cell)
{
    if (!isVisible())
        return;
    if (cell.isEmpty())
        hide();
    else
        setGeometry(cell);
}

void TInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        setText(original_);
        if (OnEdited)
            OnEdited(original_);
        if (OnDone)
            OnDone();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (OnDone)
            OnDone();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (OnMove)
            OnMove(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    default: QLineEdit::keyPressEvent(event);
    }
}

} // namespace jk::grid
