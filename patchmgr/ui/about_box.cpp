/*
 * Builds a fixed-size dialog from labels at set coordinates and passes a click on the address to
 * the shell. The constructor makes and sizes all labels first, then FormCreate() lines up the
 * address and the closing bracket by their measured widths. QLabel has no click signal, so the
 * address is watched through an event filter.
 */
#include "about_box.h"

#include "resources.h"

#include "platform/shell.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace jk::tavrin {

namespace {

QLabel *label(QWidget *parent, const QString &name, const QString &text, int x, int y)
{
    // The parent owns the label and deletes it, so the pointers kept in the dialog need no
    // cleanup.
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(x, y);
    return l;
}

} // namespace

QString TAboutBox::contactAddress()
{
    return QStringLiteral("tavrin@orbisk.net");
}

// The shell is kept by reference and must outlive the box.
TAboutBox::TAboutBox(Shell &shell, QWidget *parent) : QDialog(parent), shell_(shell)
{
    initResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Tavrin"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(298, 199);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(8, 8, 281, 145);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);

    ProgramIcon = label(panel, QStringLiteral("ProgramIcon"), {}, 8, 8);
    ProgramIcon->resize(65, 57);
    // The 128-pixel picture is scaled into the 65 by 57 label.
    ProgramIcon->setScaledContents(true);
    // Drawn from the large icon, so that it stays sharp at any scale factor.
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/images/icons/tavrin_128.png")));

    ProductName = label(panel, QStringLiteral("ProductName"), QStringLiteral("Tavrin"), 88, 16);
    ProductName->resize(177, 13);
    Version = label(panel, QStringLiteral("Version"), QStringLiteral("Version ") + QApplication::applicationVersion(),
                    88, 40);
    Version->resize(177, 13);

    Copyright = label(panel, QStringLiteral("Copyright"), QStringLiteral("\u00a9 1998 Orbisk ("), 8, 80);
    // The width must fit the text, since FormCreate() places the address from it.
    Copyright->adjustSize();
    // The x of 0 is provisional; FormCreate() sets the real one.
    Address = label(panel, QStringLiteral("Address"), contactAddress(), 0, 80);
    QFont underlined = Address->font();
    underlined.setUnderline(true);
    Address->setFont(underlined);
    Address->setStyleSheet(QStringLiteral("color: blue"));
    Address->setCursor(Qt::PointingHandCursor);
    // Sized only after the font and style sheet are set, so that the width matches the text as
    // shown.
    Address->adjustSize();
    Address->installEventFilter(this);
    Paren = label(panel, QStringLiteral("Paren"), QStringLiteral(")"), 0, 80);
    Paren->adjustSize();

    Comments = label(panel, QStringLiteral("Comments"),
                     QStringLiteral("Jedi Knight is a trademark of LucasArts Entertainment Company."), 8, 104);
    Comments->resize(265, 33);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Centred: 111 pixels on the left, and 298 - 111 - 75 = 112 on the right.
    OKButton->setGeometry(111, 164, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
}

// The three parts of the maker's line sit one pixel apart whatever the texts' lengths.
void TAboutBox::FormCreate()
{
    // The address has to move first, because the bracket is placed from its new position. With the
    // first label at 8 and 100 wide, the address goes to 109; if that is 90 wide, the bracket goes
    // to 200.
    Address->move(Copyright->x() + Copyright->width() + 1, Address->y());
    Paren->move(Address->x() + Address->width() + 1, Paren->y());
}

void TAboutBox::AddressClick()
{
    shell_.open(QStringLiteral("mailto:") + Address->text());
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, as only mouse events may be read as QMouseEvent. Acting
    // on the release leaves presses and other buttons to the default handling.
    if (watched == Address && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        AddressClick();
        // True ends the event here, so the label does not get it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace jk::tavrin
