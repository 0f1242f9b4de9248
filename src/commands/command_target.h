#pragma once

#include <functional>
#include <vector>

// What the update handler of a command says about it right now.
struct CmdUI {
    int id = 0;
    bool enabled = false;
    bool checked = false;
    bool checkSet = false;  // the handler gave the command a check mark state

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on) {
        checked = on;
        checkSet = true;
    }
};

// Something that can carry out commands: a table of command handlers and update
// handlers, looked up by command number. Windows, documents and the application each
// fill their own table; a route of targets decides who gets a command (CommandRoute).
class CCommandTarget {
public:
    using RangeHandler = std::function<void(int id)>;
    using UpdateHandler = std::function<void(CmdUI& ui)>;

    CCommandTarget() = default;
    virtual ~CCommandTarget();
    CCommandTarget(const CCommandTarget&) = delete;
    CCommandTarget& operator=(const CCommandTarget&) = delete;

    // Table entries; earlier entries win when ranges overlap.
    void Handle(int id, std::function<void()> handler);
    void HandleRange(int first, int last, RangeHandler handler);
    void Update(int id, UpdateHandler update);
    void UpdateRange(int first, int last, UpdateHandler update);

    // Carries out `id` when this target has a handler for it; false when it has none.
    virtual bool OnCmdMsg(int id);
    // Runs the update handler of `ui.id`; false when this target has none.
    virtual bool OnUpdateCmdUI(CmdUI& ui);
    // Whether this target has a handler for `id`.
    virtual bool HasHandler(int id);

private:
    // One of the two functions is set. A handler of one command is kept as it is given:
    // wrapped in a range handler it would no longer fit in std::function's own storage,
    // and every command would allocate for the copy OnCmdMsg makes.
    struct HandlerEntry {
        int first;
        int last;
        std::function<void()> command;
        RangeHandler range;
    };
    struct UpdateEntry {
        int first;
        int last;
        UpdateHandler function;
    };
    std::vector<HandlerEntry> handlers;
    std::vector<UpdateEntry> updates;
};
