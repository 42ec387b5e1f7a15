// A shared file that chooses its system by a test of _WIN32.
#if defined(_WIN32)
int clock_system = 1;
#else
int clock_system = 0;
#endif
