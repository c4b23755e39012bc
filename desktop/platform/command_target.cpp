/*
 * Looks a command id up in a table of ranges, in the order the entries were added. The first entry
 * that can serve the request ends the search.
 */
#include "platform/command_target.h"

bool CCmdTarget::OnCmdMsg(int id, CCmdUI* ui) {
  for (const Entry& e : message_map_) {
    if (id < e.first || id > e.last) continue;
    if (ui) {
      if (e.update)
        e.update(*ui);
      else if (!e.handler)
        continue;  // neither rule: keep looking
      else
        ui->Enable(true);
    } else {
      // An update-only entry cannot run the command, so a later entry for the same id still gets
      // its chance.
      if (!e.handler) continue;
      e.handler(id);
    }
    return true;
  }
  return false;
}

void CCmdTarget::on_command(int id, Handler handler, UpdateHandler update) {
  on_command_range(id, id, std::move(handler), std::move(update));
}

void CCmdTarget::on_command_range(int first, int last, Handler handler, UpdateHandler update) {
  message_map_.push_back(Entry{first, last, std::move(handler), std::move(update)});
}

void CCmdTarget::on_update(int id, UpdateHandler update) {
  message_map_.push_back(Entry{id, id, {}, std::move(update)});
}
