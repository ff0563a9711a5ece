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

    iconLabel = label(panel, QStringLiteral("ProgramIcon"), {}, 8, 8);
    iconLabel->resize(65, 57);
    iconLabel->setScaledContents(true);
    // Drawn from the large icon, so that it stays sharp at any scale factor.
    iconLabel->setPixmap(QPixmap(QStringLiteral(":/images/icons/tavrin_128.png")));

    productLabel = label(panel, QStringLiteral("ProductName"), QStringLiteral("Tavrin"), 88, 16);
    productLabel->resize(177, 13);
    versionLabel = label(panel, QStringLiteral("Version"),
                         QStringLiteral("Version ") + QApplication::applicationVersion(), 88, 40);
    versionLabel->resize(177, 13);

    copyrightLabel = label(panel, QStringLiteral("Copyright"), QStringLiteral("\u00a9 1998 Orbisk ("), 8, 80);
    copyrightLabel->adjustSize();
    addressLabel = label(panel, QStringLiteral("Address"), contactAddress(), 0, 80);
    QFont underlined = addressLabel->font();
    underlined.setUnderline(true);
    addressLabel->setFont(underlined);
    addressLabel->setStyleSheet(QStringLiteral("color: blue"));
    addressLabel->setCursor(Qt::PointingHandCursor);
    addressLabel->adjustSize();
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
    okButton->setGeometry(111, 164, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    lineUpMakerLine();
}

// The three parts of the maker's line sit one pixel apart whatever the texts' lengths.
void TAboutBox::lineUpMakerLine()
{
    addressLabel->move(copyrightLabel->x() + copyrightLabel->width() + 1, addressLabel->y());
    parenLabel->move(addressLabel->x() + addressLabel->width() + 1, parenLabel->y());
}

void TAboutBox::mailMaker()
{
    shell_.open(QStringLiteral("mailto:") + addressLabel->text());
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == addressLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        mailMaker();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace jk::tavrin
