// The C face of the station's camera. No exception leaves it.
#include "station/camera_space.h"

#include <exception>
#include <string>

#include "last_error.h"
#include "station/camera_view.h"
#include "station/station.h"

extern "C" {

// rgb must hold width times height times three bytes. A bad size or scale is refused before the
// station is asked for its world, and the last-error message names the request.
int32_t StationCameraFrame(int32_t width, int32_t height, double mmPerPixel, uint8_t* rgb) {
  const station::CameraView view{width, height, mmPerPixel};
  if (rgb == nullptr || !station::IsValidCameraView(view)) {
    station::SetLastError("The camera cannot take a picture of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels at " + std::to_string(mmPerPixel) +
                          " mm a pixel.");
    return -1;
  }
  // Errors from rendering or from the station instance become -1 with a last-error text, because
  // no exception may cross the C boundary.
  try {
    station::RenderCameraView(station::Station::Instance().World(), view, rgb);
    return 0;
  } catch (const std::exception& error) {
    station::SetLastError(error.what());
  } catch (...) {
    station::SetLastError("The virtual station could not be made.");
  }
  return -1;
}

}  // extern "C"
