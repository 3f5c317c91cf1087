#include <zip.h>

#include <QCryptographicHash>
#include <QXmlStreamWriter>
#include <cmath>
#include <limits>
#include <memory>

#include "export_error.h"
#include "export_numbers.h"
#include "format_writers.h"
#include "grid_geometry.h"
#include "job_texts.h"
#include "little_endian_bytes.h"

namespace viewer_output::detail {

namespace {

QString Number(double value) {
  std::string text;
  AppendShortest(text, value);
  return QString::fromStdString(text);
}

// YYYY-MM-DDThh:mm:ss from the job's date and time.
QString DateTimeText(const jobfile::TJob& job) {
  const std::string date = DateText(job.Date);  // dd.mm.yyyy
  if (date.size() != 10) return QStringLiteral("1899-12-30T00:00:00");
  return QString::fromStdString(date.substr(6, 4) + "-" + date.substr(3, 2) + "-" + date.substr(0, 2) + "T" +
                                TimeText(job.Time));
}

void IncrementalAxis(QXmlStreamWriter& xml, const char* name, double incrementM, double offsetM) {
  xml.writeStartElement(QString::fromLatin1(name));
  xml.writeTextElement(QStringLiteral("AxisType"), QStringLiteral("I"));
  xml.writeTextElement(QStringLiteral("DataType"), QStringLiteral("D"));
  xml.writeTextElement(QStringLiteral("Increment"), Number(incrementM));
  xml.writeTextElement(QStringLiteral("Offset"), Number(offsetM));
  xml.writeEndElement();
}

QByteArray MainDocument(const jobfile::TJob& job, const QByteArray& dataMd5) {
  QByteArray document;
  QXmlStreamWriter xml(&document);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeNamespace(QStringLiteral("http://www.opengps.eu/2008/ISO5436_2"), QStringLiteral("p"));
  xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
  xml.writeStartElement(QStringLiteral("http://www.opengps.eu/2008/ISO5436_2"), QStringLiteral("ISO5436_2"));
  xml.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("schemaLocation"),
                     QStringLiteral("http://www.opengps.eu/2008/ISO5436_2 "
                                    "http://www.opengps.eu/2008/ISO5436_2/ISO5436_2_XML.xsd"));
  xml.writeStartElement(QStringLiteral("Record1"));
  xml.writeTextElement(QStringLiteral("Revision"), QStringLiteral("ISO5436 - 2000"));
  xml.writeTextElement(QStringLiteral("FeatureType"), job.PointsY > 1 ? QStringLiteral("SUR") : QStringLiteral("PRF"));
  xml.writeStartElement(QStringLiteral("Axes"));
  IncrementalAxis(xml, "CX", Metres(StepXMm(job)), Metres(static_cast<double>(job.StartX)));
  IncrementalAxis(xml, "CY", Metres(StepYMm(job)), Metres(static_cast<double>(job.StartY)));
  xml.writeStartElement(QStringLiteral("CZ"));
  xml.writeTextElement(QStringLiteral("AxisType"), QStringLiteral("A"));
  xml.writeTextElement(QStringLiteral("DataType"), QStringLiteral("D"));
  xml.writeEndElement();
  xml.writeEndElement();  // Axes
  xml.writeEndElement();  // Record1

  xml.writeStartElement(QStringLiteral("Record2"));
  xml.writeTextElement(QStringLiteral("Date"), DateTimeText(job));
  xml.writeTextElement(QStringLiteral("Creator"), QString::fromStdString(job.CreatedBy));
  xml.writeStartElement(QStringLiteral("Instrument"));
  xml.writeTextElement(QStringLiteral("Manufacturer"), QStringLiteral("KestraProbe"));
  xml.writeTextElement(QStringLiteral("Model"), QString::fromStdString(job.Application));
  xml.writeTextElement(QStringLiteral("Serial"), QString::fromStdString(job.ProbeSNText));
  xml.writeTextElement(QStringLiteral("Version"), QString::fromStdString(job.Version));
  xml.writeEndElement();
  xml.writeTextElement(QStringLiteral("CalibrationDate"), DateTimeText(job));
  xml.writeStartElement(QStringLiteral("ProbingSystem"));
  xml.writeTextElement(QStringLiteral("Type"), QStringLiteral("NonContacting"));
  xml.writeTextElement(QStringLiteral("Identification"), QString::fromStdString(job.Lens));
  xml.writeEndElement();
  xml.writeTextElement(QStringLiteral("Comment"), QString::fromStdString(job.Name));
  xml.writeEndElement();  // Record2

  xml.writeStartElement(QStringLiteral("Record3"));
  xml.writeStartElement(QStringLiteral("MatrixDimension"));
  xml.writeTextElement(QStringLiteral("SizeX"), QString::number(job.PointsX));
  xml.writeTextElement(QStringLiteral("SizeY"), QString::number(job.PointsY));
  xml.writeTextElement(QStringLiteral("SizeZ"), QStringLiteral("1"));
  xml.writeEndElement();
  xml.writeStartElement(QStringLiteral("DataLink"));
  xml.writeTextElement(QStringLiteral("PointDataLink"), QStringLiteral("bindata/data.bin"));
  xml.writeTextElement(QStringLiteral("MD5ChecksumPointData"), QString::fromLatin1(dataMd5));
  xml.writeEndElement();
  xml.writeEndElement();  // Record3

  xml.writeStartElement(QStringLiteral("Record4"));
  xml.writeTextElement(QStringLiteral("ChecksumFile"), QStringLiteral("md5checksum.hex"));
  xml.writeEndElement();
  xml.writeEndElement();  // ISO5436_2
  xml.writeEndDocument();
  return document;
}

QByteArray Md5Hex(const char* data, std::size_t size) {
  return QCryptographicHash::hash(QByteArrayView(data, static_cast<qsizetype>(size)), QCryptographicHash::Md5).toHex();
}

struct ZipSourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// A zip archive built in memory from named members.
class MemoryZip {
 public:
  MemoryZip() {
    zip_error_init(&error_);
    source_.reset(zip_source_buffer_create(nullptr, 0, 0, &error_));
    if (!source_) Fail();
    archive_ = zip_open_from_source(source_.get(), ZIP_TRUNCATE, &error_);
    if (archive_ == nullptr) Fail();
    zip_source_keep(source_.get());  // the archive's close must leave the bytes to us
  }
  ~MemoryZip() {
    if (archive_ != nullptr) zip_discard(archive_);
    zip_error_fini(&error_);
  }
  MemoryZip(const MemoryZip&) = delete;
  MemoryZip& operator=(const MemoryZip&) = delete;

  // `data` must stay alive until Finish.
  void Add(const char* name, const char* data, std::size_t size, bool compress) {
    zip_source_t* member = zip_source_buffer(archive_, data, size, 0);
    if (member == nullptr) Fail(zip_get_error(archive_));
    const zip_int64_t index = zip_file_add(archive_, name, member, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(member);
      Fail(zip_get_error(archive_));
    }
    // Heights compress poorly and slowly; the document and checksum well.
    if (!compress) zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }

  std::string Finish() {
    if (zip_close(archive_) != 0) Fail(zip_get_error(archive_));
    archive_ = nullptr;
    zip_source_t* source = source_.get();
    zip_stat_t stat;
    if (zip_source_stat(source, &stat) != 0 || zip_source_open(source) != 0) Fail(zip_source_error(source));
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (read != static_cast<zip_int64_t>(bytes.size())) Fail(zip_source_error(source));
    return bytes;
  }

 private:
  [[noreturn]] void Fail(zip_error_t* error = nullptr) {
    throw ExportError(std::string("The X3P archive could not be made: ") +
                      zip_error_strerror(error != nullptr ? error : &error_));
  }

  zip_error_t error_;
  std::unique_ptr<zip_source_t, ZipSourceFree> source_;
  zip_t* archive_ = nullptr;
};

}  // namespace

// An ISO 5436-2 surface file: main.xml describing the grid in metres,
// bindata/data.bin with one float64 height per point (NaN for a bad point,
// X varying fastest) and md5checksum.hex holding the document's checksum.
std::string BuildX3p(const jobfile::TJob& job) {
  std::string data;
  data.reserve(8 * job.Z.size());
  for (const float z : job.Z) {
    AppendLittleEndian(data, jobfile::IsBadZ(z) ? std::numeric_limits<double>::quiet_NaN()
                                                : Metres(static_cast<double>(z)));
  }
  const QByteArray document = MainDocument(job, Md5Hex(data.data(), data.size()));
  const QByteArray checksum = Md5Hex(document.constData(), static_cast<std::size_t>(document.size())) + " *main.xml\n";
  MemoryZip zip;
  zip.Add("main.xml", document.constData(), static_cast<std::size_t>(document.size()), true);
  zip.Add("bindata/data.bin", data.data(), data.size(), false);
  zip.Add("md5checksum.hex", checksum.constData(), static_cast<std::size_t>(checksum.size()), true);
  return zip.Finish();
}

}  // namespace viewer_output::detail
