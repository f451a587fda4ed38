#pragma once
// Removal of the rests of an i-block's event list, shared by the score and MIDI writers.

#include "engine/event_list.h"

namespace velk::output {

// Zero or less is a rest; a duration that is not a number sounds.
inline bool isRest(const engine::Event& e) { return e.duration <= 0; }

// Unlinks every rest of a non-empty list (their storage stays with the list; the predecessor
// of a trailing rest becomes the last event) and calls visit(event) on each sounding event,
// first to last. Returns true when sounding events remain; false when every event was a rest,
// and the list is then left empty.
template <typename Visit>
bool dropRests(engine::EventList& list, Visit&& visit) {
  // Leading rests go first, keeping at least one event.
  while (list.last->next != list.last && isRest(*list.last->next)) list.last->next = list.last->next->next;
  engine::Event* before = list.last;
  engine::Event* e = list.last->next;
  for (;;) {
    engine::Event* following = e->next;
    if (isRest(*e)) {
      if (e == list.last && e == list.last->next) {  // nothing but this rest is left
        list.last = nullptr;
        return false;
      }
      if (e == list.last) list.last = before;
      before->next = following;
    } else {
      visit(*e);
      before = e;
    }
    if (following == list.last->next) return true;
    e = following;
  }
}

}  // namespace velk::output
