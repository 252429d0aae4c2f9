#pragma once
// One link of the command routing chain. The views, the document and the
// application each are a command map (CommandMap.h), and the main frame
// registers one; the command table offers every command and every state
// request along the chain until a target takes it.
//
// Contract:
// - OnCmdMsg(id) runs the target's handler of the command and returns true, or
//   returns false when the target has no handler for it.
// - OnUpdateCmd(id, ui) returns true when the target decides the state of the
//   command: when it has an update handler for it (which sets ui) or, lacking
//   one, a handler for the command (ui left alone: enabled). It returns false
//   when the command is none of its business. The first target that returns
//   true decides; a command no target decides is disabled.
// Neither function fails. CommandMap is a ready-made target built from
// handler functions.

namespace ruvo {

class CmdUI;

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual bool OnCmdMsg(int id) = 0;
    virtual bool OnUpdateCmd(int id, CmdUI& ui) = 0;
};

} // namespace ruvo
