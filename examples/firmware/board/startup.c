/* Start-up code of a Cortex-M3 board: the vector table, and a reset handler that lays out RAM,
 * opens the semihosting console and exits with main's status. newlib's rdimon
 * (--specs=rdimon.specs) carries printf and exit to the debugger or the emulator. */
#include <stdlib.h>
#include <string.h>

/* Symbols of the linker script: the initialised data's place in flash and in RAM, the zeroed data
 * and the top of the stack. */
extern unsigned char __data_load__[], __data_start__[], __data_end__[];
extern unsigned char __bss_start__[], __bss_end__[];
extern unsigned char __stack_top__[];

extern void initialise_monitor_handles(void);
extern int main(void);
void Reset_Handler(void);

void Reset_Handler(void) {
  memcpy(__data_start__, __data_load__, (size_t)(__data_end__ - __data_start__));
  memset(__bss_start__, 0, (size_t)(__bss_end__ - __bss_start__));
  initialise_monitor_handles();
  exit(main());
}

/* A fault ends the program with a failure status rather than hanging the board. */
static void Fault(void) { abort(); }

/* The processor reads the stack's top and the reset handler from the first two words of flash;
 * the fourteen words after them are the system exceptions (0: reserved). */
struct VectorTable {
  void *stackTop;
  void (*handlers[15])(void);
};

__attribute__((section(".vectors"), used)) static const struct VectorTable vectors = {
    __stack_top__,
    {Reset_Handler, Fault, Fault, Fault, Fault, Fault, 0, 0, 0, 0, Fault, Fault, 0, Fault, Fault}};
