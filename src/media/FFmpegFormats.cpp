/*
 * Translates FFmpeg's pixel formats and colour spaces into what a swscale conversion needs: a
 * plain format with its range apart, a colour matrix, and that matrix's coefficients.
 */
#include "media/FFmpegFormats.h"

#include "platform/VideoReader.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace evo {

// The flag is only ever raised here, so the caller must first set it from the range the frame
// states.
AVPixelFormat plainFormat(AVPixelFormat f, bool& fullRange) {
    switch (f) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return f;
    }
}

VideoPlanes::Matrix colourMatrix(AVColorSpace space, int width, int height) {
    switch (space) {
    case AVCOL_SPC_BT709:
        return VideoPlanes::Matrix::Bt709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return VideoPlanes::Matrix::Bt2020;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_FCC:
        return VideoPlanes::Matrix::Bt601;
    // Colour spaces not listed above are judged by size as well, not just an unspecified one.
    default:
        return isHdFrame(width, height) ? VideoPlanes::Matrix::Bt709 : VideoPlanes::Matrix::Bt601;
    }
}

const int* swscaleCoefficients(VideoPlanes::Matrix matrix) {
    switch (matrix) {
    case VideoPlanes::Matrix::Bt709:
        return sws_getCoefficients(SWS_CS_ITU709);
    case VideoPlanes::Matrix::Bt2020:
        return sws_getCoefficients(SWS_CS_BT2020);
    case VideoPlanes::Matrix::Bt601:
        // Leaves the switch for the return below, which also gives a value outside the enumeration
        // the BT.601 coefficients.
        break;
    }
    return sws_getCoefficients(SWS_CS_ITU601);
}

} // namespace evo
