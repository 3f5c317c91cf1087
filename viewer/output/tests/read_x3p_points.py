"""Reads an X3P file whose X and Y axes may be absolute, with nothing but
the zip and XML readers of Python: prints each axis's type and offset, then
one line per point with its stored values in metres, to seven significant
digits (nan for an invalid
height). Fails when a checksum or the data's length does not match."""
import hashlib
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile

archive = zipfile.ZipFile(sys.argv[1])
root = ET.fromstring(archive.read("main.xml"))
axes = root.find("Record1/Axes")
record3 = root.find("Record3")
size = record3.find("MatrixDimension")
points = int(size.find("SizeX").text) * int(size.find("SizeY").text) * int(size.find("SizeZ").text)
link = record3.find("DataLink")
data = archive.read(link.find("PointDataLink").text)
if hashlib.md5(data).hexdigest() != link.find("MD5ChecksumPointData").text.lower():
    sys.exit("the data's checksum does not match")
stored = [name for name in ("CX", "CY", "CZ") if axes.find(name + "/AxisType").text == "A"]
types = {axes.find(name + "/DataType").text for name in stored}
FORMATS = {"F": ("f", 4), "D": ("d", 8)}
if len(types) != 1 or not types <= FORMATS.keys():
    sys.exit("the absolute axes do not share one of the types F and D")
code, width = FORMATS[types.pop()]
if len(data) != width * len(stored) * points:
    sys.exit("the data is not one value per absolute axis and point")
for name in ("CX", "CY"):
    axis = axes.find(name)
    print(name, axis.find("AxisType").text, float(axis.find("Offset").text))
values = struct.unpack("<%d%s" % (len(stored) * points, code), data)
for point in range(points):
    print(" ".join("%.7g" % v for v in values[len(stored) * point:len(stored) * (point + 1)]))
