#pragma once
#include <string>
#include <vector>

// Tests only: lets a test act on the file system at a named point of the program, where a
// race with another party would otherwise need luck. With "TARVEX_TEST_PAUSE" set to
// "POINT:FOLDER", a process that reaches POINT writes the given lines and a line "END" to
// the named pipe FOLDER/paused, then waits until the named pipe FOLDER/resume has been
// opened for writing and closed again. Without the variable (the product's case) nothing
// happens. With "TARVEX_TEST_PAUSE_NAME" set too, only a point whose subject has that file
// name pauses. A process pauses at most once at each point. Points: "save-temp" (the save's
// new file was made; subject: the file saved; line: the new file's name), "placing" (the
// job's files are about to go to their places, outputs or a report; lines: staged file and
// place, tab between),
// "ticket-read" (the ticket was read and its inputs opened, no input processed yet; lines:
// the inputs' paths).
void GTestPause(const char* point, const std::string& subject, const std::vector<std::string>& lines);
