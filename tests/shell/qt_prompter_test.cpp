// The real boxes and the real file dialog: every confirmation of both
// programs passes through here, so the buttons and what closing a box
// answers are checked on real widgets.
#include "platform/qt/qt_prompter.h"
#include "support/temp_tree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

using jk::BoxButton;
using jk::BoxIcon;
using jk::QtPrompter;

// Runs `act` on the first modal widget of type T once it is shown; the
// prompter's exec() is blocking, so the answer has to come from the loop.
template <typename T>
void whenShown(std::function<void(T *)> act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget()); w && w->isVisible()) {
            poll->stop();
            poll->deleteLater();
            act(w);
        }
    });
    poll->start(10);
}

QPushButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    return nullptr;
}

TEST(QtPrompter, ShowsTheBoxAsGivenAndAnswersTheClickedButton)
{
    struct Case {
        QString click;
        BoxButton expected;
    };
    for (const Case &c : {Case{"&Yes", BoxButton::Yes}, Case{"&No", BoxButton::No}}) {
        QString caption, text, defaultText;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            buttonWithText(box, c.click)->click();
        });
        QtPrompter prompter;
        const BoxButton answer = prompter.ask(
            {BoxIcon::Question, "Confirm", "Delete x.gob?", {BoxButton::Yes, BoxButton::No}});
        EXPECT_EQ(answer, c.expected) << c.click.toStdString();
        EXPECT_EQ(caption, "Confirm");
        EXPECT_EQ(text, "Delete x.gob?");
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(buttons.size(), 2);
        EXPECT_TRUE(buttons.contains("&Yes") && buttons.contains("&No"));
        EXPECT_EQ(defaultText, "&Yes");
    }
}

TEST(QtPrompter, ABoxClosedWithoutAButtonAnswersNone)
{
    whenShown<QMessageBox>([](QMessageBox *box) { box->reject(); });
    QtPrompter prompter;
    EXPECT_EQ(prompter.ask({BoxIcon::Question, "Confirm", "Go on?", {BoxButton::Yes, BoxButton::No}}),
              BoxButton::None);
}

TEST(QtPrompter, ErrorBoxHasOneOkButton)
{
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        buttonWithText(box, "OK")->click();
    });
    QtPrompter prompter;
    EXPECT_EQ(prompter.ask(jk::errorBox("Cannot open file x.gob")), BoxButton::Ok);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QStringList{"OK"});
}

TEST(QtPrompter, FilterPairsBecomeQtFilters)
{
    struct Case {
        QString windows, qt;
    };
    const Case cases[] = {
        {"GOB Files (*.gob)|*.gob", "GOB Files (*.gob)"},
        {"GOB Files|*.gob", "GOB Files (*.gob)"},
        {"GOB Files (*.gob)|*.gob|All Files (*.*)|*.*", "GOB Files (*.gob);;All Files (*.*)"},
        {"", ""},
        {"Dangling label", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QtPrompter::qtFilter(c.windows), c.qt) << c.windows.toStdString();
}

TEST(QtPrompter, CancelledFileDialogAnswersNothing)
{
    jk::test::TempTree tree;
    const jk::OpenFileRequest request{"Import", "GOB Files (*.gob)|*.gob", tree.root(), true, true};

    QStringList filters;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        dialog->reject();
    });
    QtPrompter prompter;
    EXPECT_EQ(prompter.chooseFiles(request), std::nullopt);
    EXPECT_EQ(filters, QStringList{"GOB Files (*.gob)"});
}

} // namespace
