"""A first receipt: python3 receipt.py [HOST [PORT]] (default 127.0.0.1 9100)."""
import sys

import rollwise

host = sys.argv[1] if len(sys.argv) > 1 else "127.0.0.1"
port = int(sys.argv[2]) if len(sys.argv) > 2 else 9100
with rollwise.Printer.tcp(host, port) as p:
    p.set(align="center", bold=True, double_height=True); p.text("Rollwise Café\n")
    p.set(bold=False, normal_textsize=True); p.text("2 x Espresso   6.40\n")
    p.qr("https://example.com/r/42", size=4); p.cut()
    p.wait_printed()
print(f"printed on {host}:{port}")
