#!/usr/bin/env python3
"""Writes a test archive, hostile entries included, in one of the formats models are published in.

    make_archive.py OUT FORMAT < entries.json

FORMAT is tar, tar.gz, tar.xz, tar.bz2 or zip; "tar-gnu.gz" writes GNU long-name records instead of pax
headers. entries.json is a list of objects with "name" and "kind" (file, dir, symlink, hardlink, fifo,
chardev, blockdev; file by default), and for files "data" (text), "size" (that many "x") or "source" (a
file or folder added under the name, recursively). Links take their target from "link". In a zip,
"declare" makes the headers state that uncompressed size instead of the true one. Exits 3 when the
format cannot express an entry (a hard link or a FIFO in a zip).
"""
import io
import json
import os
import stat
import sys
import tarfile
import zipfile


def tar_entry(t, e):
    kind = e.get("kind", "file")
    if "source" in e:
        t.add(e["source"], arcname=e["name"])
        return
    info = tarfile.TarInfo(e["name"])
    info.mode = 0o755 if kind == "dir" else 0o644
    data = None
    if kind == "file":
        payload = e.get("data", "x" * e.get("size", 1)).encode()
        info.size = len(payload)
        data = io.BytesIO(payload)
    else:
        info.type = {
            "dir": tarfile.DIRTYPE,
            "symlink": tarfile.SYMTYPE,
            "hardlink": tarfile.LNKTYPE,
            "fifo": tarfile.FIFOTYPE,
            "chardev": tarfile.CHRTYPE,
            "blockdev": tarfile.BLKTYPE,
        }[kind]
        info.linkname = e.get("link", "")
        info.devmajor, info.devminor = 1, 3
    t.addfile(info, data)


def zip_entry(z, e):
    kind = e.get("kind", "file")
    if "source" in e:
        source = e["source"]
        if os.path.isdir(source):
            for folder, _, files in os.walk(source):
                for f in sorted(files):
                    path = os.path.join(folder, f)
                    z.write(path, e["name"] + "/" + os.path.relpath(path, source))
        else:
            z.write(source, e["name"])
        return
    # Zip readers take a FIFO's mode for a regular file's, so a zip cannot carry one.
    modes = {
        "file": stat.S_IFREG | 0o644,
        "dir": stat.S_IFDIR | 0o755,
        "symlink": stat.S_IFLNK | 0o777,
        "chardev": stat.S_IFCHR | 0o644,
        "blockdev": stat.S_IFBLK | 0o644,
    }
    if kind not in modes:
        sys.exit(3)
    info = zipfile.ZipInfo(e["name"])
    info.create_system = 3  # Unix, so the mode in the external attributes counts
    info.external_attr = modes[kind] << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    if kind == "dir":
        payload = b""
    elif kind == "symlink":
        payload = e.get("link", "").encode()
    else:
        payload = e.get("data", "x" * e.get("size", 1)).encode()
    z.writestr(info, payload)


def declare_size(path, name, size):
    """Rewrites the uncompressed size that the local and the central header state for `name`."""
    data = bytearray(open(path, "rb").read())
    raw = name.encode()
    for signature, name_at, size_at in ((b"PK\x03\x04", 30, 22), (b"PK\x01\x02", 46, 24)):
        at = data.find(signature)
        while at >= 0:
            if data[at + name_at:at + name_at + len(raw)] == raw:
                data[at + size_at:at + size_at + 4] = size.to_bytes(4, "little")
            at = data.find(signature, at + 4)
    open(path, "wb").write(bytes(data))


def main():
    out, fmt = sys.argv[1], sys.argv[2]
    entries = json.load(sys.stdin)
    if fmt == "zip":
        with zipfile.ZipFile(out, "w") as z:
            for e in entries:
                zip_entry(z, e)
        for e in entries:
            if "declare" in e:
                declare_size(out, e["name"], e["declare"])
        return
    if any("declare" in e for e in entries):
        sys.exit(3)
    tar_format = tarfile.GNU_FORMAT if fmt.startswith("tar-gnu") else tarfile.PAX_FORMAT
    compression = fmt.split(".", 1)[1] if "." in fmt else ""
    with tarfile.open(out, "w:" + compression, format=tar_format) as t:
        for e in entries:
            tar_entry(t, e)


main()
