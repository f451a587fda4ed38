/* Velk as a library: one run of Velk on files held in memory.
 *
 * A run is made, given the files it may read, run once with a command line as the velk
 * program takes it, and then asked for the files it wrote and for its screen. It touches no
 * disk and no state of the process, so runs in several threads at once give the same bytes
 * as the same runs one after the other. See docs/library.md. */
#ifndef VELK_H
#define VELK_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct velk_run velk_run;

/* A new run with no files; NULL when memory runs out. */
velk_run* velk_new(void);

/* A file the run may read (the input, an include), under the name the arguments use; the
   bytes are copied. A name given twice: the later replaces the earlier. 0, or 1 for a bad
   call (a NULL run, name or data), with its message in "<stderr>". */
int velk_add_file(velk_run* run, const char* name, const char* data, size_t size);

/* Runs as the command line would, argv[0] being the program's name; returns the exit status
   (0 for a completed run, 1 for every failure). Files the run does not find among those
   added do not exist for it. A run is made once: a second call, a NULL run or an empty
   argument list is a bad call, which gives 1 with its message in "<stderr>". */
int velk_main(velk_run* run, int argc, const char* const* argv);

/* After the run: the bytes of a file it wrote (score, MIDI, -l, -x, -p), or of "<stdout>" and
   "<stderr>", the screen, their count in *size (when size is not NULL). NULL where there is
   none. Valid until velk_free. */
const char* velk_file(const velk_run* run, const char* name, size_t* size);

/* Frees the run and every file it holds; NULL is allowed. */
void velk_free(velk_run* run);

#ifdef __cplusplus
}
#endif

#endif /* VELK_H */
