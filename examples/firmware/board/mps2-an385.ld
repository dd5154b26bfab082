/* Linker script of the stand-in board, QEMU's mps2-an385 (Cortex-M3): code and constant data,
 * the fonts among them, in flash at 0; initialised data, zeroed data, heap and stack in RAM at
 * 0x20000000. A real board's script has the same sections with its own origins and lengths. */
MEMORY
{
  FLASH (rx)  : ORIGIN = 0x00000000, LENGTH = 4M
  RAM   (rwx) : ORIGIN = 0x20000000, LENGTH = 4M
}

ENTRY(Reset_Handler)
STACK_SIZE = 16K;

SECTIONS
{
  .text :
  {
    KEEP(*(.vectors))
    *(.text .text.*)
  } > FLASH

  /* Constant data: the fonts' bitmaps, tables and descriptors, and the texts. */
  .rodata :
  {
    *(.rodata .rodata.*)
    . = ALIGN(4);
  } > FLASH

  .ARM.exidx :
  {
    *(.ARM.exidx* .gnu.linkonce.armexidx.*)
  } > FLASH

  .data :
  {
    __data_start__ = .;
    *(.data .data.*)
    . = ALIGN(4);
    __data_end__ = .;
  } > RAM AT > FLASH
  __data_load__ = LOADADDR(.data);

  .bss (NOLOAD) :
  {
    __bss_start__ = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end__ = .;
  } > RAM

  /* newlib's malloc grows from end up to __heap_limit; the stack grows down from the top. */
  end = .;
  __stack_top__ = ORIGIN(RAM) + LENGTH(RAM);
  __heap_limit = __stack_top__ - STACK_SIZE;
}
