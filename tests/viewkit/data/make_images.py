#!/usr/bin/python3
"""Makes the image fixtures of the codec tests, once; the results are committed.

Needs Debian's python3-pil, imagemagick, libjpeg-turbo-progs and webp. Each
decodable fixture gets a reference "<name>.pam" (RGBA): Pillow's decoding for
BMP and PNG, djpeg's for JPEG and dwebp's for WebP. Fixtures whose expected
pixels follow our own rules rather than Pillow's get no reference.
Run from this folder: ./make_images.py
"""
import io
import os
import struct
import subprocess
import zlib

from PIL import Image

OUT = "images"
W, H = 37, 23  # odd sizes exercise row padding


def write_pam(path, image):
    image = image.convert("RGBA")
    with open(path, "wb") as f:
        f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % image.size)
        f.write(image.tobytes())


def colourful(mode="RGB"):
    image = Image.new("RGBA", (W, H))
    image.putdata([((x * 7) % 256, (y * 11) % 256, (x * y * 3) % 256, (x * 13 + y * 5) % 256)
                   for y in range(H) for x in range(W)])
    return image.convert(mode) if mode != "RGBA" else image


def save_with_pillow_reference(name, image, **options):
    path = os.path.join(OUT, name)
    image.save(path, **options)
    write_pam(path + ".pam", Image.open(path))


def bmp(name, depth, rows, table=b"", top_down=False):
    """Writes an uncompressed BMP from raw padded rows (file order)."""
    data = b"".join(rows)
    offset = 54 + len(table)
    height = -len(rows) if top_down else len(rows)
    header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, height, 1, depth, 0, len(data), 0, 0, 0, 0)
    path = os.path.join(OUT, name)
    with open(path, "wb") as f:
        f.write(header + info + table + data)
    return path


def pad(row):
    return row + b"\0" * (-len(row) % 4)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def raw_png(depth, colour_type, rows, palette=None):
    """A one-channel PNG (grey or palette) from rows of sample values."""
    packed = b""
    for row in rows:
        bits = "".join(format(v, "0%db" % depth) for v in row)
        bits += "0" * (-len(bits) % 8)
        packed += b"\0" + int(bits, 2).to_bytes(len(bits) // 8, "big")
    chunks = png_chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, depth, colour_type, 0, 0, 0))
    if palette:
        chunks += png_chunk(b"PLTE", palette)
    return b"\x89PNG\r\n\x1a\n" + chunks + png_chunk(b"IDAT", zlib.compress(packed)) + png_chunk(b"IEND", b"")


def make_bmp():
    save_with_pillow_reference("rgb24.bmp", colourful("RGB"))
    save_with_pillow_reference("grey8.bmp", colourful("L"))
    save_with_pillow_reference("palette8.bmp", colourful("RGB").quantize(200))
    save_with_pillow_reference("mono1.bmp", colourful("L").convert("1"))
    # 4-bit: Pillow reads these but does not write them.
    table = b"".join(struct.pack("<BBBB", i * 16, 255 - i * 16, i * 8, 0) for i in range(16))
    rows = [pad(bytes(((x + y) % 16) << 4 | ((x + y + 1) % 16) for x in range((W + 1) // 2)))
            for y in range(H)]
    write_pam(bmp("palette4.bmp", 4, rows, table) + ".pam", Image.open(os.path.join(OUT, "palette4.bmp")))
    # 32-bit with the fourth byte 0: Pillow and we both decode it opaque.
    rows = [pad(b"".join(struct.pack("<BBBB", x * 6, y * 10, 200, 0) for x in range(W))) for y in range(H)]
    write_pam(bmp("rgb32.bmp", 32, rows) + ".pam", Image.open(os.path.join(OUT, "rgb32.bmp")))
    # Top-down 24-bit.
    image = colourful("RGB")
    rows = [pad(b"".join(bytes(image.getpixel((x, y))[::-1]) for x in range(W))) for y in range(H)]
    bmp("topdown24.bmp", 24, rows, top_down=True)
    write_pam(os.path.join(OUT, "topdown24.bmp.pam"), image)
    # 16-bit 5-5-5 (expected pixels from our own table): value = x * 1024 + y * 32 + (x + y) % 32, top bit set
    # on odd columns.
    rows = [pad(b"".join(struct.pack("<H", (x % 32) << 10 | (y % 32) << 5 | (x + y) % 32 | (x % 2) << 15)
                         for x in range(W))) for y in reversed(range(H))]
    bmp("rgb16.bmp", 16, rows)


def make_png():
    save_with_pillow_reference("rgb8.png", colourful("RGB"))
    save_with_pillow_reference("rgba8.png", colourful("RGBA"))
    save_with_pillow_reference("grey8.png", colourful("L"))
    save_with_pillow_reference("grey1.png", colourful("L").convert("1"))
    save_with_pillow_reference("greyalpha8.png", colourful("LA"))
    save_with_pillow_reference("palette8.png", colourful("RGB").quantize(200))
    save_with_pillow_reference("palette4.png", colourful("RGB").quantize(16), bits=4)
    palette = colourful("RGB").quantize(64)
    palette.info["transparency"] = bytes(range(0, 256, 4))
    save_with_pillow_reference("palette8trns.png", palette, transparency=bytes(range(0, 256, 4)))
    magick = "/usr/bin/convert"
    for name, source, options in [
            ("rgba8interlaced.png", "rgba8.png", ["-interlace", "PNG"]),
            ("rgb16.png", "rgb8.png", ["-define", "png:bit-depth=16", "PNG48:"]),
            ("rgba16.png", "rgba8.png", ["-define", "png:bit-depth=16", "PNG64:"]),
            ]:
        path = os.path.join(OUT, name)
        target = options.pop() + path if options[-1].endswith(":") else path
        subprocess.run([magick, os.path.join(OUT, source)] + options + [target], check=True)
        write_pam(path + ".pam", Image.open(path))
    for depth in (2, 4):
        path = os.path.join(OUT, "grey%d.png" % depth)
        with open(path, "wb") as f:
            f.write(raw_png(depth, 0, [[(x + y) % (1 << depth) for x in range(W)] for y in range(H)]))
        write_pam(path + ".pam", Image.open(path))
    # Our own rules: transparency chunks of grey and RGB images are not applied, and 16-bit grey keeps its
    # high byte.
    colourful("L").save(os.path.join(OUT, "grey8trns.png"), transparency=0)
    colourful("RGB").save(os.path.join(OUT, "rgb8trns.png"), transparency=(0, 0, 0))
    grey16 = Image.new("I;16", (W, H))
    grey16.putdata([x * 1700 + y * 3 for y in range(H) for x in range(W)])
    grey16.save(os.path.join(OUT, "grey16.png"))
    # A palette of 2 entries and a pixel with index 5.
    with open(os.path.join(OUT, "paletteindex.png"), "wb") as f:
        f.write(raw_png(8, 3, [[5 if (x, y) == (3, 2) else x % 2 for x in range(W)] for y in range(H)],
                        b"\xff\0\0\0\0\xff"))


def make_jpeg():
    for name, mode, options in [("colour.jpg", "RGB", {"quality": 90}),
                                ("grey.jpg", "L", {"quality": 90}),
                                ("progressive.jpg", "RGB", {"quality": 85, "progressive": True})]:
        path = os.path.join(OUT, name)
        colourful(mode).save(path, **options)
        ppm = subprocess.run(["djpeg", "-pnm", path], check=True, capture_output=True).stdout
        write_pam(path + ".pam", Image.open(io.BytesIO(ppm)))
    # CMYK as Photoshop and ImageMagick write it: Adobe marker, inverted samples, YCCK transform.
    source = os.path.join(OUT, "cmyk-source.png")
    colourful("RGB").save(source)
    path = os.path.join(OUT, "cmyk.jpg")
    subprocess.run(["/usr/bin/convert", source, "-colorspace", "CMYK", "-quality", "90", path], check=True)
    os.remove(source)
    ppm = subprocess.run(["djpeg", "-pnm", path], check=True, capture_output=True).stdout
    write_pam(path + ".pam", Image.open(io.BytesIO(ppm)))


def make_webp():
    for name, mode, options in [("lossy.webp", "RGB", {"quality": 80}),
                                ("lossless.webp", "RGBA", {"lossless": True})]:
        path = os.path.join(OUT, name)
        colourful(mode).save(path, **options)
        subprocess.run(["dwebp", "-quiet", "-pam", path, "-o", path + ".pam"], check=True)
    frames = [colourful("RGB"), colourful("RGB").transpose(Image.FLIP_LEFT_RIGHT)]
    frames[0].save(os.path.join(OUT, "animated.webp"), save_all=True, append_images=frames[1:], duration=100)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    make_bmp()
    make_png()
    make_jpeg()
    make_webp()
