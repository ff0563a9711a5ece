#pragma once
// The line editor that opens over the grid's current cell. It knows nothing
// of cells: the grid hands it a rectangle and texts, and hears back through
// the callbacks.

#include <QLineEdit>
#include <functional>

namespace jk::grid {

class TInplaceEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TInplaceEdit(QWidget *parent);

    // Shows the editor over cell with text, all of it selected; a typed
    // character replaces the text instead and is reported as an edit.
    void Open(const QRect &cell, const QString &text, const QString &mask, const QString *typed);
    // Hides the editor; the grid takes the focus back when the editor had it.
    void Close(QWidget *focusTarget);
    // Follows the cell after scrolling or sizing; an empty rectangle (the
    // cell scrolled out of view) hides the editor.
    void Place(const QRect &cell);
    bool IsOpen() const { return isVisible(); }

    std::function<void(const QString &text)> OnEdited;
    // Escape, Return or Enter: the grid leaves editing (Escape has already
    // put the original text back and reported it).
    std::function<void()> OnDone;
    // Up or Down: the grid leaves editing and moves by rows.
    std::function<void(int rows)> OnMove;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString original_;
};

} // namespace jk::grid
