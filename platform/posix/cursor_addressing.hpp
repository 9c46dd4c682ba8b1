// Whether the terminal named by TERM can move the cursor. pelm draws its
// screen with cursor addressing; on a terminal that cannot (Emacs' shell
// buffer, log viewers, TERM unset) it runs line by line, writing no escape
// sequence at all.
//   canAddressCursor("xterm-256color") -> true
//   canAddressCursor("dumb") -> false; canAddressCursor(nullptr) -> false
#pragma once

namespace pelm::platform {

// False for TERM unset or empty, "dumb" and its variants ("dumb-emacs-ansi");
// true for every other name.
bool canAddressCursor(const char* term);

}  // namespace pelm::platform
