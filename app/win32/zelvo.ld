/* zelvo.exe's layout: code, constants and the import table in one section, the zeroed storage in
   another, so the file carries one section's worth of alignment slack instead of one per kind. */
OUTPUT_FORMAT(pei-x86-64)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    *(.rdata)
    *(SORT(.rdata$*))
    /* The import table; the loader makes its address table writable while it fills it in. */
    __zelvo_idata2 = .;
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    . = ALIGN(8);
    __zelvo_idata4 = .;
    KEEP (SORT(*)(.idata$4))
    __zelvo_idata5 = .;
    SORT(*)(.idata$5)
    __zelvo_idata6 = .;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
  }
  /* ld fills the import directory from these symbols, as image-relative addresses. */
  ".idata$2" = __zelvo_idata2 - __image_base__;
  ".idata$4" = __zelvo_idata4 - __image_base__;
  ".idata$5" = __zelvo_idata5 - __image_base__;
  ".idata$6" = __zelvo_idata6 - __image_base__;
  /* Initialised writable data, if any object ever has some. */
  .data BLOCK(__section_alignment__) :
  {
    *(.data)
    *(.data2)
    *(SORT(.data$*))
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }
  /DISCARD/ :
  {
    *(.debug*)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
    *(.eh_frame*)
    *(.pdata*)
    *(.xdata*)
  }
  /* Nothing runs static constructors in this image: there must be none. */
  .ctors : { *(.ctors*) *(.dtors*) }
  ASSERT(SIZEOF(.ctors) == 0, "zelvo.exe has static constructors, which nothing would run")
}
