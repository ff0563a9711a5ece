/*
 * Builds a fixed-size dialog from labels placed by pixel coordinates on a bevelled panel. The
 * maker's line is three labels, sized to their texts first and then moved into a row by
 * lineUpMakerLine. A click on the address passes through the dialog's event filter to mailMaker,
 * which hands a mailto link to the shell. Show and move events both drive the centring helper.
 */
#include "about_box.h"

#include "resources.h"
#include "screen_fit.h"

#include "platform/shell.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <qdrawutil.h>

namespace jk::tavrin {

namespace {

// The parent owns the label. Its size is not fitted to the text here, so callers follow with
// resize or adjustSize.
QLabel *label(QWidget *parent, const QString &name, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(x, y);
    return l;
}

// A panel with a lowered outer and a raised inner bevel, one pixel each:
// the panel sits in a groove-like rim.
class BevelPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
        // Inset by one pixel on each side so the raised bevel does not paint over the lowered one.
        qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

} // namespace

QString TAboutBox::contactAddress()
{
    return QStringLiteral("tavrin@orbisk.net");
}

TAboutBox::TAboutBox(Shell &shell, QWidget *parent) : QDialog(parent), shell_(shell)
{
    initResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Tavrin"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(298, 199);
    setFont(dialogFont());

    auto *panel = new BevelPanel(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(8, 8, 281, 145);

    iconLabel = label(panel, QStringLiteral("ProgramIcon"), {}, 8, 8);
    iconLabel->resize(65, 57);
    iconLabel->setScaledContents(true);
    // Drawn down from the largest icon, so that it stays sharp at any scale factor.
    iconLabel->setPixmap(QPixmap(QStringLiteral(":/images/icons/tavrin_%1.png").arg(LargestProgramIconSize)));

    productLabel = label(panel, QStringLiteral("ProductName"), QStringLiteral("Tavrin"), 88, 16);
    productLabel->resize(177, 13);
    versionLabel = label(panel, QStringLiteral("Version"),
                         QStringLiteral("Version ") + QApplication::applicationVersion(), 88, 40);
    versionLabel->resize(177, 13);

    copyrightLabel = label(panel, QStringLiteral("Copyright"), QStringLiteral("\u00a9 1998 Orbisk ("), 8, 80);
    copyrightLabel->adjustSize();
    addressLabel = label(panel, QStringLiteral("Address"), contactAddress(), 0, 80);
    // Starts from the font the label already has, so that only the underline differs from its
    // neighbours.
    QFont underlined = addressLabel->font();
    underlined.setUnderline(true);
    addressLabel->setFont(underlined);
    addressLabel->setStyleSheet(QStringLiteral("color: blue"));
    addressLabel->setCursor(Qt::PointingHandCursor);
    // Measured after the underlined font is set, because lineUpMakerLine relies on this width. The
    // x of 0 given above is provisional.
    addressLabel->adjustSize();
    // QLabel has no clicked signal, so the dialog watches the label's mouse events itself.
    addressLabel->installEventFilter(this);
    parenLabel = label(panel, QStringLiteral("Paren"), QStringLiteral(")"), 0, 80);
    parenLabel->adjustSize();

    commentsLabel = label(panel, QStringLiteral("Comments"),
                          QStringLiteral("Jedi Knight is a trademark of LucasArts Entertainment Company."), 8, 104);
    commentsLabel->resize(265, 33);
    commentsLabel->setWordWrap(true);
    commentsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    // Centred by hand: 111 pixels remain on the left and 298 - 111 - 75 = 112 on the right.
    okButton->setGeometry(111, 164, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    // Must follow the adjustSize calls, as it reads the final widths.
    lineUpMakerLine();
}

// The three parts of the maker's line sit one pixel apart whatever the texts' lengths.
void TAboutBox::lineUpMakerLine()
{
    addressLabel->move(copyrightLabel->x() + copyrightLabel->width() + 1, addressLabel->y());
    parenLabel->move(addressLabel->x() + addressLabel->width() + 1, parenLabel->y());
}

// Centred on the screen, not over the main window, each time it shows.
void TAboutBox::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window, and leave the box where it is.
    if (!event->spontaneous())
        centring_.place(*this);
    QDialog::showEvent(event);
}

// Once the window manager has framed the box, it is centred in that frame.
void TAboutBox::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    centring_.follow(*this);
}

void TAboutBox::mailMaker()
{
    shell_.open(QStringLiteral("mailto:") + addressLabel->text());
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // The type is checked before the cast, which is valid only for mouse events. Other buttons
    // fall through to the base class.
    if (watched == addressLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        mailMaker();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace jk::tavrin
