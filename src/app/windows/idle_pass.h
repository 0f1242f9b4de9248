#pragma once

// A pass that brings the window's bars up to date after the user did something, and never
// while nothing happens.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <functional>

// Runs `pass` a moment after the user acts anywhere in the program (a key, a mouse button,
// the wheel, a drag with a button held, a drop, a typed composition, an activation) or
// when told to (Poke), at most once per moment however much happens in it. What the bars
// show changes only through such acts or through what they start, so at rest no timer
// runs and the program sleeps.
class IdlePass : public QObject {
public:
    static constexpr int kDelayMs = 100;

    explicit IdlePass(std::function<void()> pass);
    ~IdlePass() override;

    // A user's act, as the pass counts them: what can change what the program shows.
    static bool IsUserAct(const QEvent& event);

    // Something changed outside the user's acts: the pass runs within the moment.
    void Poke();
    bool Pending() const { return timer.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> pass;
    QTimer timer;
};
