#include <zip.h>

#include <QCryptographicHash>
#include <QXmlStreamWriter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <span>
#include <utility>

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

// A job that stores X and Y per point gives the archive those coordinates
// with every height, as absolute axes, instead of a grid it does not keep.
// Gwyddion reads incremental axes only and refuses such a file; a grid
// that is not the job's would be worse than a refusal.
struct PointLayout {
  bool AbsoluteX = false;
  bool AbsoluteY = false;
  std::size_t ValuesPerPoint() const { return std::size_t{1} + (AbsoluteX ? 1u : 0u) + (AbsoluteY ? 1u : 0u); }
};

PointLayout LayoutOf(const jobfile::TJob& job) {
  const auto points = static_cast<std::size_t>(job.Points);
  return {(job.DataFlags & jobfile::kDataX) != 0 && job.X.size() == points,
          (job.DataFlags & jobfile::kDataY) != 0 && job.Y.size() == points};
}

// Stored values are float32: the job keeps its coordinates and heights as
// float32 millimetres, so float64 metres would only double the archive.
void AbsoluteAxis(QXmlStreamWriter& xml, const char* name, double offsetM) {
  xml.writeStartElement(QString::fromLatin1(name));
  xml.writeTextElement(QStringLiteral("AxisType"), QStringLiteral("A"));
  xml.writeTextElement(QStringLiteral("DataType"), QStringLiteral("F"));
  xml.writeTextElement(QStringLiteral("Offset"), Number(offsetM));
  xml.writeEndElement();
}

QByteArray MainDocument(const jobfile::TJob& job, PointLayout layout, const QByteArray& dataMd5) {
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
  const double startXM = Metres(static_cast<double>(job.StartX));
  const double startYM = Metres(static_cast<double>(job.StartY));
  if (layout.AbsoluteX) {
    AbsoluteAxis(xml, "CX", startXM);
  } else {
    IncrementalAxis(xml, "CX", Metres(StepXMm(job)), startXM);
  }
  if (layout.AbsoluteY) {
    AbsoluteAxis(xml, "CY", startYM);
  } else {
    IncrementalAxis(xml, "CY", Metres(StepYMm(job)), startYM);
  }
  xml.writeStartElement(QStringLiteral("CZ"));
  xml.writeTextElement(QStringLiteral("AxisType"), QStringLiteral("A"));
  xml.writeTextElement(QStringLiteral("DataType"), QStringLiteral("F"));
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

constexpr std::size_t kValueBytes = sizeof(float);

// The values of one point in data.bin: its stored X and Y where the axes
// are absolute, then its height; NaN for a bad point's height.
std::size_t PointValues(const jobfile::TJob& job, PointLayout layout, std::size_t point, float* values) {
  std::size_t count = 0;
  if (layout.AbsoluteX) values[count++] = static_cast<float>(Metres(static_cast<double>(job.X[point])));
  if (layout.AbsoluteY) values[count++] = static_cast<float>(Metres(static_cast<double>(job.Y[point])));
  const float z = job.Z[point];
  values[count++] =
      jobfile::IsBadZ(z) ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(Metres(static_cast<double>(z)));
  return count;
}

std::uint64_t DataBytes(const jobfile::TJob& job, PointLayout layout) {
  return kValueBytes * layout.ValuesPerPoint() * job.Z.size();
}

// The bytes of data.bin from `offset` on into `place`, never made whole,
// float32 little-endian values, X varying fastest.
void DataBytesAt(const jobfile::TJob& job, PointLayout layout, std::uint64_t offset, char* place, std::size_t size) {
  const std::size_t pointBytes = kValueBytes * layout.ValuesPerPoint();
  auto point = static_cast<std::size_t>(offset / pointBytes);
  auto within = static_cast<std::size_t>(offset % pointBytes);
  for (; size > 0; ++point, within = 0) {
    float values[3];
    const std::size_t count = PointValues(job, layout, point, values);
    if (within == 0 && size >= pointBytes) {
      for (std::size_t i = 0; i < count; ++i) StoreLittleEndian(place + i * kValueBytes, values[i]);
      place += pointBytes;
      size -= pointBytes;
      continue;
    }
    // A point cut by the start or end of the run.
    char raw[3 * kValueBytes];
    for (std::size_t i = 0; i < count; ++i) StoreLittleEndian(raw + i * kValueBytes, values[i]);
    const std::size_t taken = std::min(pointBytes - within, size);
    std::memcpy(place, raw + within, taken);
    place += taken;
    size -= taken;
  }
}

// The checksum of data.bin's bytes, made apart from the ones libzip
// stores: on a second core it costs the export nothing.
QByteArray DataMd5(const jobfile::TJob& job, PointLayout layout) {
  QCryptographicHash md5(QCryptographicHash::Md5);
  std::array<char, 64 * 1024> run;
  const std::uint64_t total = DataBytes(job, layout);
  for (std::uint64_t offset = 0; offset < total; offset += run.size()) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(run.size(), total - offset));
    DataBytesAt(job, layout, offset, run.data(), size);
    md5.addData(QByteArrayView(run.data(), static_cast<qsizetype>(size)));
  }
  return md5.result().toHex();
}

// data.bin as libzip reads it.
struct HeightsSource {
  const jobfile::TJob& Job;
  PointLayout Layout;
  std::uint64_t Offset = 0;
  zip_error_t Error{};
};

zip_int64_t ReadHeights(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<HeightsSource*>(state);
  const std::uint64_t total = DataBytes(source.Job, source.Layout);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source.Offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const std::uint64_t size = std::min<std::uint64_t>(length, total - source.Offset);
      DataBytesAt(source.Job, source.Layout, source.Offset, static_cast<char*>(data), static_cast<std::size_t>(size));
      source.Offset += size;
      return static_cast<zip_int64_t>(size);
    }
    case ZIP_SOURCE_STAT: {
      auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.Error);
      if (stat == nullptr) return -1;
      zip_stat_init(stat);
      stat->size = total;
      stat->mtime = std::time(nullptr);
      stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source.Error, data, length);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return 0;  // CLOSE, FREE: nothing is held
  }
}

// A member made only when libzip comes to it: the document needs the
// heights' checksum, which is worked out while data.bin is stored.
struct LateMember {
  explicit LateMember(std::function<QByteArray()> make) : Make(std::move(make)) {}
  std::function<QByteArray()> Make;
  QByteArray Bytes;
  std::uint64_t Offset = 0;
  zip_error_t Error{};
};

zip_int64_t ReadLateMember(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& member = *static_cast<LateMember*>(state);
  try {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        // Made once: a second reading must give the same bytes.
        if (member.Bytes.isNull()) member.Bytes = member.Make();
        member.Offset = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        const auto total = static_cast<std::uint64_t>(member.Bytes.size());
        const std::uint64_t size = std::min<std::uint64_t>(length, total - member.Offset);
        std::memcpy(data, member.Bytes.constData() + member.Offset, static_cast<std::size_t>(size));
        member.Offset += size;
        return static_cast<zip_int64_t>(size);
      }
      case ZIP_SOURCE_STAT: {
        // The size is not known before the member is made; libzip then
        // mends the member's header once it is written.
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &member.Error);
        if (stat == nullptr) return -1;
        zip_stat_init(stat);
        stat->mtime = std::time(nullptr);
        stat->valid |= ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&member.Error, data, length);
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        return 0;  // CLOSE, FREE: the bytes stay until the archive is done
    }
  } catch (...) {
    zip_error_set(&member.Error, ZIP_ER_INTERNAL, 0);
    return -1;
  }
}

// The archive as libzip writes it: straight into the export's stream, the
// headers it mends after their data included. A failure of the stream is
// kept and thrown again once libzip has given up.
struct ArchiveTarget {
  ExportStream& Out;
  std::uint64_t Offset = 0;
  zip_error_t Error{};
  std::exception_ptr Failure;
};

zip_int64_t WriteArchive(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& target = *static_cast<ArchiveTarget*>(state);
  try {
    switch (command) {
      case ZIP_SOURCE_STAT: {
        // An empty archive: nothing old to read, nothing to keep.
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &target.Error);
        if (stat == nullptr) return -1;
        zip_stat_init(stat);
        stat->size = 0;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_BEGIN_WRITE:
        target.Offset = 0;
        return 0;
      case ZIP_SOURCE_WRITE: {
        const std::span bytes(static_cast<const std::byte*>(data), static_cast<std::size_t>(length));
        if (target.Offset == target.Out.Position()) {
          target.Out.Append(std::string_view(static_cast<const char*>(data), bytes.size()));
        } else {
          target.Out.WriteAt(target.Offset, bytes);
        }
        target.Offset += length;
        return static_cast<zip_int64_t>(length);
      }
      case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t offset = zip_source_seek_compute_offset(
            target.Offset, target.Out.Position(), data, length, &target.Error);
        if (offset < 0) return -1;
        target.Offset = static_cast<std::uint64_t>(offset);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(target.Offset);
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&target.Error, data, length);
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
            ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
            ZIP_SOURCE_REMOVE, -1);
      default:
        // Commit and rollback are the stream's, after libzip is done; the
        // rest concerns an old archive, and there is none.
        return 0;
    }
  } catch (...) {
    target.Failure = std::current_exception();
    zip_error_set(&target.Error, ZIP_ER_WRITE, 0);
    return -1;
  }
}

// A zip archive written through the export's stream from named members.
class StreamedZip {
 public:
  explicit StreamedZip(ExportStream& out) : target_{out, 0, {}, {}} {
    zip_error_init(&error_);
    zip_error_init(&target_.Error);
    zip_source_t* source = zip_source_function_create(WriteArchive, &target_, &error_);
    if (source == nullptr) Fail();
    archive_ = zip_open_from_source(source, ZIP_TRUNCATE, &error_);
    if (archive_ == nullptr) {
      zip_source_free(source);
      Fail();
    }
  }
  ~StreamedZip() {
    if (archive_ != nullptr) zip_discard(archive_);
    zip_error_fini(&target_.Error);
    zip_error_fini(&error_);
  }
  StreamedZip(const StreamedZip&) = delete;
  StreamedZip& operator=(const StreamedZip&) = delete;

  // `data` must stay alive until Finish.
  void Add(const char* name, const char* data, std::size_t size) {
    Add(name, zip_source_buffer(archive_, data, size, 0), true);
  }
  // `heights` must stay alive until Finish.
  void Add(const char* name, HeightsSource& heights) {
    // Heights compress poorly and slowly; the document and checksum well.
    Add(name, zip_source_function(archive_, ReadHeights, &heights), false);
  }
  // `member` must stay alive until Finish.
  void Add(const char* name, LateMember& member) {
    Add(name, zip_source_function(archive_, ReadLateMember, &member), true);
  }

  void Finish() {
    if (zip_close(archive_) != 0) {
      if (target_.Failure) std::rethrow_exception(target_.Failure);
      Fail(zip_get_error(archive_));
    }
    archive_ = nullptr;
  }

 private:
  void Add(const char* name, zip_source_t* member, bool compress) {
    if (member == nullptr) Fail(zip_get_error(archive_));
    const zip_int64_t index = zip_file_add(archive_, name, member, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(member);
      Fail(zip_get_error(archive_));
    }
    if (!compress) zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }

  [[noreturn]] void Fail(zip_error_t* error = nullptr) {
    throw ExportError(std::string("The X3P archive could not be made: ") +
                      zip_error_strerror(error != nullptr ? error : &error_));
  }

  zip_error_t error_;
  ArchiveTarget target_;
  zip_t* archive_ = nullptr;
};

}  // namespace

// An ISO 5436-2 surface file: bindata/data.bin with one float32 height in
// metres per point (NaN for a bad point, X varying fastest; before it the
// point's own X and Y for a job that stores them), main.xml describing the
// grid in metres, and md5checksum.hex holding the document's checksum.
void WriteX3p(const jobfile::TJob& job, ExportStream& out) {
  const PointLayout layout = LayoutOf(job);
  out.ExpectBytes(DataBytes(job, layout));
  // Waited for by the document, or by the future's end when the archive
  // fails before it.
  std::future<QByteArray> dataMd5 = std::async(std::launch::async, [&] { return DataMd5(job, layout); });
  HeightsSource heights{job, layout};
  LateMember document([&] { return MainDocument(job, layout, dataMd5.get()); });
  LateMember checksum([&] {
    return Md5Hex(document.Bytes.constData(), static_cast<std::size_t>(document.Bytes.size())) + " *main.xml\n";
  });
  StreamedZip zip(out);
  zip.Add("bindata/data.bin", heights);
  zip.Add("main.xml", document);
  zip.Add("md5checksum.hex", checksum);
  zip.Finish();
}

}  // namespace viewer_output::detail
