// A windows/ file may test it.
#ifdef _WIN32
int clock_system = 1;
#endif
