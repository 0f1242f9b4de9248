/*
 * Checks when LockPanes asks for the lock states and how three labels show them. A test changes
 * the map in FakeLocks, sends a key or application event, then compares the enabled labels and the
 * count of reads. Keys go to a line edit the panes were never given, so they must be noticed
 * across the application. A lock key or a return to the front reads at once; another key only
 * marks the panes stale until ReadIfStale.
 */
#include "app/windows/lock_panes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <map>
#include <memory>

namespace {

// Lock states as a keyboard would have them, and how often they were asked for.
struct FakeLocks {
    std::map<LockIndicators::Lock, std::optional<bool>> on = {{LockIndicators::CapsLock, false},
                                                              {LockIndicators::NumLock, false},
                                                              {LockIndicators::ScrollLock, false}};
    int reads = 0;
    LockPanes::Reader Reader() {
        // The reader holds this object's address, so the FakeLocks must stay in place for as long
        // as the reader is used. The count rises once per lock asked, not once per refresh.
        return [this](LockIndicators::Lock lock) {
            ++reads;
            return on[lock];
        };
    }
};

class LockPanesTest : public ::testing::Test {
protected:
    void SetUp() override {
        panes = std::make_unique<LockPanes>(&caps, &num, &scroll, locks.Reader());
    }
    // The lit panes, as the status bar shows them.
    std::string Lit() const {
        // An enabled label counts as lit, in fixed order with a trailing space: Caps and Scroll on
        // give "CAP SCRL ".
        std::string lit;
        if (caps.isEnabled()) lit += "CAP ";
        if (num.isEnabled()) lit += "NUM ";
        if (scroll.isEnabled()) lit += "SCRL ";
        return lit;
    }
    void Key(QEvent::Type type, int key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(&someWidget, &event);
    }

    FakeLocks locks;
    QLabel caps, num, scroll;
    QLineEdit someWidget;  // any widget of the program
    // Declared last and so destroyed first, while the labels and locks it was given still exist.
    std::unique_ptr<LockPanes> panes;
};

TEST_F(LockPanesTest, ALockKeyAnywhereShowsTheNewStateAtOnce) {
    // Labels start out enabled in Qt, so an empty result shows that the panes had already greyed
    // them.
    EXPECT_EQ(Lit(), "");
    struct Case {
        const char* name;
        QEvent::Type type;
        int key;
        LockIndicators::Lock lock;
        std::string lit;
    };
    // The states add up from case to case, so the order matters: the second still expects CAP from
    // the first.
    const Case cases[] = {
        {"Caps Lock pressed", QEvent::KeyPress, Qt::Key_CapsLock, LockIndicators::CapsLock, "CAP "},
        {"Num Lock released", QEvent::KeyRelease, Qt::Key_NumLock, LockIndicators::NumLock,
         "CAP NUM "},
        {"Scroll Lock pressed", QEvent::KeyPress, Qt::Key_ScrollLock, LockIndicators::ScrollLock,
         "CAP NUM SCRL "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        locks.on[c.lock] = true;
        Key(c.type, c.key);
        EXPECT_EQ(Lit(), c.lit);
        EXPECT_FALSE(panes->Stale());
    }
    // A state the display cannot tell shows greyed, as off.
    locks.on[LockIndicators::NumLock] = std::nullopt;
    // The Caps Lock key brings out a change of Num Lock, so one lock key refreshes the other panes
    // too.
    Key(QEvent::KeyRelease, Qt::Key_CapsLock);
    EXPECT_EQ(Lit(), "CAP SCRL ");
}

TEST_F(LockPanesTest, OtherKeysLeaveTheReadingToTheNextIdlePass) {
    const int before = locks.reads;
    locks.on[LockIndicators::CapsLock] = true;  // a keymap where Shift switches Caps Lock
    Key(QEvent::KeyPress, Qt::Key_A);
    Key(QEvent::KeyRelease, Qt::Key_A);
    EXPECT_EQ(locks.reads, before);  // no round trip to the display per key
    EXPECT_TRUE(panes->Stale());
    EXPECT_EQ(Lit(), "");
    panes->ReadIfStale();
    EXPECT_EQ(Lit(), "CAP ");
    EXPECT_FALSE(panes->Stale());
    // Once fresh, a further call must not ask the display again.
    const int read = locks.reads;
    panes->ReadIfStale();
    EXPECT_EQ(locks.reads, read);
}

TEST_F(LockPanesTest, ComingToTheFrontReadsWhatWasPressedInTheBackground) {
    locks.on[LockIndicators::NumLock] = true;
    QApplicationStateChangeEvent away(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &away);
    // Going to the background reads nothing: Num Lock is already on, yet its pane stays grey.
    EXPECT_EQ(Lit(), "");
    QApplicationStateChangeEvent back(Qt::ApplicationActive);
    QApplication::sendEvent(qApp, &back);
    EXPECT_EQ(Lit(), "NUM ");
}

TEST_F(LockPanesTest, GonePanesWatchNoMore) {
    panes.reset();
    // Counted after the panes are gone, so only a read caused by the key could change it.
    const int reads = locks.reads;
    Key(QEvent::KeyPress, Qt::Key_CapsLock);
    EXPECT_EQ(locks.reads, reads);
}

}  // namespace
