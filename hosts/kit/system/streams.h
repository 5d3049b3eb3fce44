// The standard streams and the files a process keeps aside for itself: the streams as bytes,
// whether standard input is a terminal, the null device, a scratch file in the system's
// temporary folder that is gone once closed, a descriptor kept aside from the standard ones,
// and the text screen of a program that Windows starts without a console.
#pragma once

// Makes standard input, output and error carry bytes as they are: on Windows, where they would
// turn "\n" into "\r\n" and stop reading at a 0x1A, binary like every other file, and a console
// shows UTF-8 (the messages' file names); nothing to do on POSIX.
void StandardStreamsAsBytes();

// Whether standard input is a terminal (a console on Windows, where the null device, a
// character device too, is none).
bool StandardInputIsTerminal();

// The null device's name (/dev/null; NUL).
extern const char* const kNullDevice;

// The null device opened for writing; -1 with errno.
int OpenNullDevice();

// A new file for reading and writing in the system's temporary folder ($TMPDIR or /tmp;
// GetTempPathW's folder) that has no name or loses it once closed, so that nothing is left of
// it however the process ends; -1 with errno.
int OpenScratchFile();

// A duplicate of Fd numbered above the standard streams' 0 to 2 and not handed to a child;
// -1 with errno (EBADF when Fd is not open).
int DuplicateAside(int fd);

// Whether standard output and error lead to someone, for a program that can show its text
// another way (the window's message box). On POSIX they are what the process was given. A
// program of Windows's window subsystem started from a console (cmd, PowerShell) is given none:
// it takes that console's; started from the desktop (a double-click, a shortcut), it has none
// to take, and this is false.
bool ReachTextScreen();
