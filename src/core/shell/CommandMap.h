#pragma once
// The handlers a document, view or frame gives its commands: run, and the
// rules that enable and check the command's menu item and button. Ids come
// from the command tables (CommandTable.h); the map only says what runs.
//
//   static const CommandMap<ZBasicDoc> map = [] {
//       CommandMap<ZBasicDoc> m;
//       m.on(ImageCmd::Undo, &ZBasicDoc::Undo, hasImage);
//       return m;
//   }();

#include <functional>
#include <map>

template <class T> class CommandMap {
public:
    using Run = std::function<bool(T&)>;
    using Rule = std::function<bool(T&)>;
    struct Handler {
        Run run;
        Rule enabled; // empty: always enabled
        Rule checked; // empty: never checked
    };

    CommandMap& on(int id, Run run, Rule enabled = {}, Rule checked = {}) {
        handlers_[id] = Handler{std::move(run), std::move(enabled), std::move(checked)};
        return *this;
    }
    // A command that only toggles a state: always enabled, checked while `checked` holds.
    CommandMap& toggle(int id, std::function<void(T&)> flip, Rule checked, Rule enabled = {}) {
        return on(
            id,
            [flip = std::move(flip)](T& t) {
                flip(t);
                return true;
            },
            std::move(enabled), std::move(checked));
    }

    bool handles(int id) const { return handlers_.count(id) != 0; }

    // False when `id` is not in the map; otherwise the menu state.
    bool state(T& target, int id, bool& enabled, bool& checked) const {
        auto it = handlers_.find(id);
        if (it == handlers_.end()) return false;
        enabled = it->second.enabled ? it->second.enabled(target) : true;
        checked = it->second.checked ? it->second.checked(target) : false;
        return true;
    }

    // Runs the command when it is in the map and enabled; false otherwise or
    // when it did nothing.
    bool run(T& target, int id) const {
        auto it = handlers_.find(id);
        if (it == handlers_.end()) return false;
        if (it->second.enabled && !it->second.enabled(target)) return false;
        return it->second.run(target);
    }

private:
    std::map<int, Handler> handlers_;
};
