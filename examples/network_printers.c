/* Finds printers on the local networks, renames one, and hands Wi-Fi
 * credentials to one waiting for them:
 *   network_printers search [MS]              (3000 ms when left out)
 *   network_printers rename MAC NAME
 *   network_printers wifi SSID PASSWORD [MS]  (30000 ms when left out)
 * These broadcast: try them against the virtual printer in a private
 * network (scripts/netns-run). Uses only the public header. */
#include <rollwise.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void found(const char *local_ip, const char *mac, const char *ip, const char *name, void *priv) {
  (void)priv;
  printf("%s  %-15s  %s  (heard on %s)\n", mac, ip, name, local_ip);
  fflush(stdout);
}

static int failed(const char *what) {
  fprintf(stderr, "%s: %s\n", what, rollwise_last_error_message());
  return 1;
}

int main(int argc, char **argv) {
  if (argc >= 2 && strcmp(argv[1], "search") == 0 && argc <= 3) {
    JX_Port_EnumNetPrinter(argc == 3 ? (unsigned)atoi(argv[2]) : 3000u, NULL, found, NULL);
    return rollwise_last_error() == ROLLWISE_E_OK ? 0 : failed("search");
  }
  if (argc == 4 && strcmp(argv[1], "rename") == 0) {
    /* Broadcast, so that a printer whose address is not yet reachable
     * hears it too; the confirmation makes the change stick. */
    if (!JX_UDPBroadcast_ConfigName(NULL, 0, "255.255.255.255", ROLLWISE_NET_DISCOVERY_PORT, argv[2], argv[3], 200,
                                    2000))
      return failed("rename");
    if (!JX_UDPBroadcast_ConfirmConfiguration(NULL, 0, "255.255.255.255", ROLLWISE_NET_DISCOVERY_PORT, argv[2], 200,
                                              2000))
      return failed("confirm");
    printf("%s is now called \"%s\"\n", argv[2], argv[3]);
    return 0;
  }
  if ((argc == 4 || argc == 5) && strcmp(argv[1], "wifi") == 0) {
    if (!JX_Airkiss_ConfigWireless(argv[2], argv[3], argc == 5 ? (unsigned)atoi(argv[4]) : 30000u))
      return failed("wifi");
    printf("a printer joined \"%s\"\n", argv[2]);
    return 0;
  }
  fprintf(stderr, "usage: %s search [MS] | rename MAC NAME | wifi SSID PASSWORD [MS]\n", argv[0]);
  return 2;
}
