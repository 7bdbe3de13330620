/* Opens a hex generator, writes two commands and prints them as text. */
#include <stdio.h>
#include <rollwise.h>

int main(void) {
  JX_HANDLE h = JX_Port_OpenHexCmdGenerator(4096);
  static const unsigned char init[] = {0x1B, 0x40};          /* initialise */
  static const unsigned char text[] = "Hello, printer\n";
  JX_Port_WriteHexCmdGeneratorString(h, "; initialise, then one line of text");
  JX_Port_Write(h, init, sizeof init, 1000);
  JX_Port_Write(h, text, sizeof text - 1, 1000);
  fputs(JX_Port_GetHexCmdGeneratorDataPointer(h), stdout);
  return JX_Port_Close(h) == 1 ? 0 : 1;
}
