// What an event handler raises reaches the error box, and the program goes
// on; delivered directly and through the event loop.

#include "platform/errors.h"
#include "platform/qt/reporting_application.h"
#include "support/private_user_folders.h"
#include "support/scripted_prompter.h"

#include <QEvent>
#include <QObject>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

using jk::test::ScriptedPrompter;

// Numbered above QEvent::User, the range Qt leaves to applications, so Qt's own events are not
// mistaken for it.
const QEvent::Type Poke = QEvent::Type(QEvent::User + 1);

// Runs `onPoke` for each Poke it receives and counts them.
class Handler : public QObject {
public:
    std::function<void()> onPoke;
    int handled = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != Poke)
            return QObject::event(event);
        if (onPoke)
            onPoke();
        // Reached only when onPoke returns normally; an exception leaves before the count, so this
        // counts completed handlers, not deliveries.
        ++handled;
        return true;
    }
};

jk::ReportingApplication &app()
{
    // The unchecked cast holds because main constructs a ReportingApplication before any test
    // runs.
    return *static_cast<jk::ReportingApplication *>(QCoreApplication::instance());
}

class ReportingApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        jk::setApplicationTitle(QStringLiteral("Velmora"));
        app().setPrompter(&prompter);
    }
    // The application outlives each fixture, so it must let go of the prompter before that member
    // is destroyed.
    void TearDown() override { app().setPrompter(nullptr); }

    ScriptedPrompter prompter;
    Handler handler;
};

TEST_F(ReportingApplicationTest, WhatAHandlerRaisesIsShownInTheErrorBox)
{
    const struct {
        const char *what;
        std::function<void()> raise;
        // For the last two cases this is the exception's own text with a full stop added;
        // bad_alloc gets a fixed sentence instead.
        QString shown;
    } cases[] = {
        {"memory ran out", [] { throw std::bad_alloc(); }, "Out of memory."},
        {"our own failure", [] { throw jk::Error("Cannot read file /cd/X.GER: Input/output error"); },
         "Cannot read file /cd/X.GER: Input/output error."},
        {"a library's failure", [] { throw std::length_error("vector too long"); }, "vector too long."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        handler.onPoke = c.raise;
        prompter.expect(c.shown);
        QEvent direct(Poke);
        QCoreApplication::sendEvent(&handler, &direct);
        // The same through the event loop, the way a click arrives.
        prompter.expect(c.shown);
        // The queue takes ownership of a posted event and deletes it after delivery, hence the
        // heap; sendEvent does not, so the direct one can live on the stack.
        QCoreApplication::postEvent(&handler, new QEvent(Poke));
        QCoreApplication::processEvents();
        EXPECT_EQ(prompter.pending(), 0);
    }
    // Three cases, each delivered twice, make six boxes.
    ASSERT_EQ(prompter.shown().size(), 6);
    EXPECT_EQ(prompter.shown().first().icon, jk::BoxIcon::Error);
    EXPECT_EQ(prompter.shown().first().caption, "Velmora");
    EXPECT_EQ(handler.handled, 0); // every one ended at its failure
}

TEST_F(ReportingApplicationTest, HandlersThatSucceedAreUntouched)
{
    int calls = 0;
    handler.onPoke = [&] { ++calls; };
    QEvent direct(Poke);
    EXPECT_TRUE(QCoreApplication::sendEvent(&handler, &direct));
    // An event the receiver does not take stays unhandled.
    QEvent other(QEvent::WhatsThisClicked);
    // Handler passes this type on to QObject::event, which returns false, and the application must
    // hand that result back unchanged.
    EXPECT_FALSE(QCoreApplication::sendEvent(&handler, &other));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the application's construction, which picks the platform plugin; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    jk::ReportingApplication application(argc, argv);
    const jk::test::PrivateUserFolders userFolders;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
