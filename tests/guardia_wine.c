/* Kept running under wine for a whole test run (wine.sh --arrancar), so that
   wine's server and services stay up between test programs. */
#include <windows.h>

int main (void)
{
    Sleep (INFINITE);
    return 0;
}
