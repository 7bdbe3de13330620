"""The shop receipt of examples/receipt_tcp.c, written with the Python methods."""

from __future__ import annotations

import rollwise


def logo():
    """The C example's 96 x 40-dot logo (a ring around a bar) as a Pillow image."""
    from PIL import Image

    image = Image.new("1", (96, 40), 1)
    for y in range(40):
        for x in range(96):
            dx, dy = (x - 47.5) / 46.0, (y - 19.5) / 18.0
            r = dx * dx + dy * dy
            ring = 0.62 <= r <= 1.0
            bar = 16 <= y < 24 and 24 <= x < 72 and (x // 6) % 2 == 0
            if ring or bar:
                image.putpixel((x, y), 0)
    return image


def print_receipt(p: rollwise.Printer) -> None:
    p.hw("INIT")
    p.image(logo(), dither="threshold", compression="jbig", center=True)
    p.feed(8)

    p.set(width=2, height=2, bold=True)
    p.text("滚轮小店\n", encoding="gbk")
    p.set(bold=False, normal_textsize=True)
    p.text("Rollwise Café · 北京市 1号\n")
    p.text("2024-05-18 12:34   Table 7\n")
    p.feed(8)

    p.set(align="left")
    p.rule(0, 575)
    p.feed(8)
    p.text("2 x Espresso                               6.40\n")
    p.text("1 x Croissant                              2.50\n")
    p.text("1 x Green tea                              2.80\n")
    p.rule(0, 575, thickness=2)
    p.feed(8)

    p.set(bold=True, height=2)
    p.text("TOTAL                                     11.70\n")
    p.set(normal_textsize=True, bold=False, underline=1)
    p.text("Paid by card")
    p.set(underline=0)
    p.text("   ")
    p.set(invert=True)
    p.text(" THANK YOU \n")
    p.set(invert=False)
    p.feed(16)

    p.barcode("R-20240518-0042", "CODE128", height=64, width=2, pos="BELOW")
    p.feed(16)
    p.qr("https://example.com/r/0042", ec="M", size=4)
    p.cut()
