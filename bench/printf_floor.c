/* The floor of naive formatting: the same number of score lines in the same formats as the
   large-block workload, written with printf-style formatting and nothing else. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  long lines = argc > 1 ? atol(argv[1]) : 1000000;
  FILE* out = fopen(argc > 2 ? argv[2] : "/dev/null", "w");
  if (!out) return 1;
  float start = 0;
  for (long i = 0; i < lines; ++i) {
    float duration = 0.225f + (float)(i % 3) * 0.1f;
    fprintf(out, "\ni%d %*.*f %*.*f ", 1, 8, 3, (double)start, 6, 3, (double)duration);
    fprintf(out, "%5d ", (int)(1000 + i % 19000));
    fprintf(out, "%*.*f ", 9, 3, (double)((float)(i % 1000) / 1000.0f));
    fprintf(out, "%6.3f ", 8.0 + (double)(i % 12) / 100.0);
    fprintf(out, "%*.*f ", 9, 3, (double)(10.0f + (float)(i % 80)));
    start += 0.25f;
  }
  fputs("\n", out);
  return fclose(out) == 0 ? 0 : 1;
}
