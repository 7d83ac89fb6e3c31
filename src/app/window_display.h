#pragma once

#include <QString>

namespace corvantis {

// Why the window cannot be shown in this session, asked before the
// application object is made (which ends the process when it finds no
// display): empty when there is a display to try, else a line for the user.
QString MissingDisplayReason();

// While one lives, the application object's failure to reach the display
// (the platform plugin's fatal message) ends the process with one line on
// the error stream and exit status 1, not an abort with Qt's own text. The
// plugin's warnings that come before it are held back meanwhile and, when
// the object was made, shown after all.
class DisplayOpenGuard {
 public:
  DisplayOpenGuard();
  ~DisplayOpenGuard();
  DisplayOpenGuard(const DisplayOpenGuard&) = delete;
  DisplayOpenGuard& operator=(const DisplayOpenGuard&) = delete;
};

}  // namespace corvantis
