"""Reads an X3P file with nothing but the zip and XML readers of Python and
prints what a surface program would take from it: feature type, sizes,
increments and offsets in metres, then every height to seven significant
digits (nan for an invalid point). Fails when a checksum does not match or a part is missing."""
import hashlib
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile

NS = "{http://www.opengps.eu/2008/ISO5436_2}"

archive = zipfile.ZipFile(sys.argv[1])
document = archive.read("main.xml")
checksum = archive.read("md5checksum.hex").decode("ascii")
if checksum.split()[0] != hashlib.md5(document).hexdigest() or not checksum.rstrip().endswith("*main.xml"):
    sys.exit("md5checksum.hex does not match main.xml")
root = ET.fromstring(document)
if root.tag != NS + "ISO5436_2":
    sys.exit("root element is " + root.tag)
record1 = root.find("Record1")
axes = record1.find("Axes")
record3 = root.find("Record3")
size = record3.find("MatrixDimension")
sx, sy, sz = (int(size.find(n).text) for n in ("SizeX", "SizeY", "SizeZ"))
link = record3.find("DataLink")
data = archive.read(link.find("PointDataLink").text)
if hashlib.md5(data).hexdigest() != link.find("MD5ChecksumPointData").text.lower():
    sys.exit("the heights' checksum does not match")
FORMATS = {"F": ("f", 4), "D": ("d", 8)}
code, width = FORMATS.get(axes.find("CZ/DataType").text, (None, 0))
if code is None or len(data) != width * sx * sy * sz:
    sys.exit("the heights are not one float32 or float64 per point")
print("feature", record1.find("FeatureType").text)
print("size", sx, sy, sz)
for name in ("CX", "CY"):
    axis = axes.find(name)
    print(name, axis.find("AxisType").text, float(axis.find("Increment").text), float(axis.find("Offset").text))
print("probe", root.find("Record2/ProbingSystem/Type").text)
print("heights", " ".join("%.7g" % v for v in struct.unpack("<%d%s" % (sx * sy, code), data)))
