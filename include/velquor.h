/*
 * libVelquor: identifies the machine it runs on.
 *
 * Every function takes pointers to character buffers that the caller owns
 * and returns 0, or -1 when a buffer pointer is null (then nothing is
 * written and nothing is probed). No buffer size is passed: the caller
 * must supply at least the room given below. A probe that finds nothing
 * still returns 0 and writes the empty text.
 *
 *   function              buffer                        room needed
 *   HD_GetHDSerial        serial, model                 64 bytes each
 *   HD_GetMACAddr         MAC text "00-1A-2B-3C-4D-5E"  18 bytes
 *   HD_GetComputerName    computer name                 16 bytes
 *   HD_Velquor            32 lower-case hex digits      33 bytes
 *   SYS_GetUserPCInfo     report appended to the text   its present text
 *                         already in the buffer         plus 4515 bytes
 *
 * Texts are 8-bit, in the system's ANSI code page, NUL-terminated.
 *
 * Calls may come from any thread, also from several at once. The library
 * starts no thread. SYS_GetUserPCInfo enters COM for each of its two WMI
 * lines and leaves the thread in the COM state it came in: a thread in no
 * apartment or in a single-threaded one gets a CoInitialize and its
 * CoUninitialize; a thread in the multithreaded apartment is queried there
 * and stays there. These WMI sections of the reports are serialised within
 * the process (one at a time), since Wine's WMI provider is not safe for
 * concurrent use. Under Wine, two host threads that each keep a
 * single-threaded apartment of their own alive can still hang inside
 * Wine's WMI, lock or not; that is beyond the library's reach.
 */
#ifndef VELQUOR_H
#define VELQUOR_H

/* The library's version. The build reads it from these three lines (the
 * DLL's version resource, the CMake package, the .so's version, the Python
 * wheel), so this is the one place where a release changes it. */
#define VELQUOR_VERSION_MAJOR 1
#define VELQUOR_VERSION_MINOR 0
#define VELQUOR_VERSION_PATCH 0

#if defined(_WIN32)
#  if defined(VELQUOR_BUILDING_LIBRARY)
#    define VELQUOR_API __declspec(dllexport)
#  else
#    define VELQUOR_API __declspec(dllimport)
#  endif
#  define VELQUOR_CALL __stdcall
#else
#  define VELQUOR_API __attribute__((visibility("default")))
#  define VELQUOR_CALL
#endif

/* Room the caller's buffers need, in bytes (terminating NUL included). */
#define VELQUOR_SERIAL_BUFFER_SIZE 64
#define VELQUOR_MODEL_BUFFER_SIZE 64
#define VELQUOR_MAC_BUFFER_SIZE 18
#define VELQUOR_COMPUTER_NAME_BUFFER_SIZE 16
#define VELQUOR_SIGNATURE_BUFFER_SIZE 33
/* Room needed behind the text already in the report buffer. */
#define VELQUOR_REPORT_EXTRA_SIZE 4515

#ifdef __cplusplus
extern "C" {
#endif

/* Serial and model number of the first disk that answers; both empty when
 * none does. One case gives an empty serial with a model: a drive whose
 * raw serial has a letter or digit at its twentieth byte but decodes to the
 * empty text (a serial with a control byte behind its characters, say)
 * leaves the empty serial and that drive's model, unless a later drive or
 * reading method finds a serial. */
VELQUOR_API int VELQUOR_CALL HD_GetHDSerial(char* serial, char* model);

/* MAC address of the first wired PCI network adapter, else of the last
 * wireless one, as "XX-XX-XX-XX-XX-XX" in upper case; empty when none. */
VELQUOR_API int VELQUOR_CALL HD_GetMACAddr(char* mac);

/* NetBIOS name of the computer (at most 15 characters). */
VELQUOR_API int VELQUOR_CALL HD_GetComputerName(char* name);

/* Machine signature: MD5 of "serial|MAC" as 32 lower-case hex digits. */
VELQUOR_API int VELQUOR_CALL HD_Velquor(char* signature);

/* Appends a multi-line report (screen, word size, OS, display adapter,
 * disk space, disk models, network kind) behind the NUL-terminated text
 * already in the buffer. Pass an empty text to get the report alone. */
VELQUOR_API int VELQUOR_CALL SYS_GetUserPCInfo(char* report);

#if !defined(_WIN32)
/* Replay library only (libVelquorReplay.so on Linux; neither libVelquor.so
 * nor the DLL has these): tools, tests and support load it on purpose to
 * make the five exports answer for another machine. Until one of the two
 * is called it answers for the machine it runs on.
 *
 * VelquorReplay_UseProfile: the machine of a JSON profile (as `velquor
 * capture` writes). VelquorReplay_UseLinuxRoot: the machine whose files
 * lie below rootPath (a tree of /sys, /proc and /etc files).
 *
 * Both return 0 when the exports now answer for that machine, or -1 when
 * it was refused (the exports then answer as before); then reason gets one
 * line that says why, cut to reasonRoom bytes with its NUL. A null reason
 * or a reasonRoom of 0 or less gets nothing. */
VELQUOR_API int VELQUOR_CALL VelquorReplay_UseProfile(const char* profilePath, char* reason, int reasonRoom);
VELQUOR_API int VELQUOR_CALL VelquorReplay_UseLinuxRoot(const char* rootPath, char* reason, int reasonRoom);
#endif

#ifdef __cplusplus
}
#endif

#endif /* VELQUOR_H */
