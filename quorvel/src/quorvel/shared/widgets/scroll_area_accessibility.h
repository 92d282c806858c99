// What an assistive client reads of a scroll area. Qt 6.4's own interface for scroll areas takes
// a child's index as a position in its list without checking it, and the platform's
// accessibility bridge hands it the index a client sends: a screen reader that read the count
// before a scroll bar hid, the window was resized or the page changed, and then asks for a child
// by that index, reads past the list and ends the process. The interface installed here gives
// the same children (the viewport, the containers of the scroll bars that show, the corner
// widget) and answers any other index with nothing.
#pragma once

namespace quorvel {

// Every scroll area whose interface is made from then on answers through the guarded one: plain
// scroll areas and every other one that Qt would give its scroll-area interface (views and text
// edits have their own). Installing it again changes nothing.
void installGuardedScrollAreaAccessibility();

}  // namespace quorvel
