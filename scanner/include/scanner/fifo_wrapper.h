// The scanner's one door to the probe library. Every call passes through
// unchanged: no state, no checks, no retries; what a failure means is for
// the caller to decide (see fifo_failure.h). No other part of the scanner
// names the library's functions, so this file is where to look for every
// place the scanner touches the probe.
#pragma once

#include <cstdint>

#include "fifo/fifo.h"

namespace scanner::fifowrapper {

FifoBool FifoInit(int16_t base);
int32_t FifoDetect();
void FifoTerminate();
void FifoResetFifo();
uint8_t FifoGetPortError();
uint8_t FifoGetError();
const char* FifoGetErrorString();
int32_t FifoGetTimeOut();
int32_t FifoSetTimeOut(int32_t milliseconds);
FifoBool FifoReadMeasurement(FifoMeasurement* record);
FifoBool FifoBeginReadMeasurements(uint16_t count, uint16_t count2, uint8_t divide,
                                   int32_t interval, uint8_t trigger, uint16_t encoderMode);
FifoBool FifoBeginReadMeasurementsEx(uint16_t count, uint16_t count2, uint8_t divide,
                                     int32_t interval, uint8_t trigger, uint16_t encoderMode,
                                     uint8_t extension1, int8_t extension2, uint8_t extension3);
int32_t FifoGetMeasurementsCount();
FifoBool FifoGetMeasurements(FifoMeasurement* records, uint16_t count);
int32_t FifoAbortMeasurements();
FifoBool FifoReadMeasurementStream(int32_t interval, uint8_t trigger,
                                   FifoStreamStartHandler onStart,
                                   FifoStreamMeasurementHandler onMeasurement,
                                   FifoStreamEndHandler onEnd, uint16_t encoderMode);
FifoBool FifoReadMeasurementStreamEx(int32_t interval, uint8_t trigger,
                                     FifoStreamStartHandler onStart,
                                     FifoStreamMeasurementHandler onMeasurement,
                                     FifoStreamEndHandler onEnd, uint16_t encoderMode,
                                     uint8_t extension1, int8_t extension2, uint8_t extension3);
FifoBool FifoReadRawData(uint8_t kind, void* buffer, int32_t bytes, uint16_t* words);
int32_t FifoGetMaxFrequency();
int32_t FifoGetLensCount();
FifoBool FifoGetLens(uint8_t index, FifoLens* lens);
int32_t FifoGetActiveLensIndex();
FifoBool FifoSetActiveLensIndex(uint8_t index);
int32_t FifoGetHeadSN();
int32_t FifoGetMCUVersion();
FifoBool FifoResetDSPs();
FifoBool FifoSetPower(uint8_t channel, uint16_t power);
FifoBool FifoSetFrequency(int32_t hertz);
FifoBool FifoSetInBitSet(int32_t flags);
FifoBool FifoGetInBitSetAvailability(int32_t flags);

FifoBool FifoInitDoublePeak();
FifoBool FifoTerminateDoublePeak();
FifoBool FifoSetDoublePeakLens();
FifoBool FifoGetMaxDoublePeakFrequency(int32_t argument, int32_t* maximum);
FifoBool FifoBeginReadDoublePeakMeasurements(uint16_t count, int32_t periodUs, uint8_t flag);
FifoBool FifoGetDoublePeakMeasurementsNum(int32_t* count);
FifoBool FifoGetDoublePeakMeasurements(FifoMeasurement* records, uint16_t count, int32_t* first,
                                       int32_t* second);
FifoBool FifoShowDoublePeakGraph(float startX, float stepX);

}  // namespace scanner::fifowrapper
