/*
 * Loads one elevation raster into memory and answers height queries at WGS 84 positions by
 * interpolating between its cells. openElevationModel refuses a path that regularFileProblem
 * objects to, opens the file through GDAL with a fixed list of formats, and has the
 * ElevationRaster constructor copy the first band. The dataset is closed before the model is
 * returned, so height works from the copied cells and the stored transforms alone. Failures while
 * opening or loading are thrown as DataError naming the file, while a position without a height
 * gives an empty optional.
 */
#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "common/DataError.h"
#include "opendata/OpenDataFiles.h"
#include "platform/RegularFile.h"

namespace evo {

namespace {

// The whole first band in memory (a DEM tile is some tens of megabytes at most), with the
// transform from WGS 84 to its pixels.
class ElevationRaster : public ElevationModel {
public:
    // Borrows the dataset: the caller closes it, also when this throws. The throws all come before
    // to_ is created, which matters because the destructor does not run for a half-built object.
    ElevationRaster(const std::string& name, GDALDatasetH ds) {
        width_ = GDALGetRasterXSize(ds);
        height_ = GDALGetRasterYSize(ds);
        if (GDALGetRasterCount(ds) < 1 || width_ < 2 || height_ < 2) {
            throw DataError("The raster has no band of heights", name, 0);
        }
        // Widened before multiplying, since 50000 x 50000 cells would overflow an int. At four
        // bytes a cell the limit allows about 1.6 GB.
        if (static_cast<long long>(width_) * height_ > 400LL * 1000 * 1000) {
            throw DataError("The raster has more than 400 million cells: cut the tiles the line "
                            "runs through",
                            name, 0);
        }
        if (GDALGetGeoTransform(ds, transform_) != CE_None) {
            throw DataError("The raster has no geographic transform", name, 0);
        }
        double inverse[6];
        if (!GDALInvGeoTransform(transform_, inverse)) {
            throw DataError("The raster's transform cannot be inverted", name, 0);
        }
        std::copy(inverse, inverse + 6, inverse_);
        GDALRasterBandH band = GDALGetRasterBand(ds, 1);
        int hasNoData = 0;
        noData_ = GDALGetRasterNoDataValue(band, &hasNoData);
        hasNoData_ = hasNoData != 0;
        cells_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
        // GDAL converts the stored cell type to float here, row by row from the top of the raster,
        // the layout cell() indexes.
        if (GDALRasterIO(band, GF_Read, 0, 0, width_, height_, cells_.data(), width_, height_,
                         GDT_Float32, 0, 0) != CE_None) {
            throw DataError(
                "The raster's heights do not read: " + std::string(CPLGetLastErrorMsg()), name, 0);
        }
        // WGS 84 positions into the raster's own coordinates.
        const char* wkt = GDALGetProjectionRef(ds);
        OGRSpatialReferenceH wgs = OSRNewSpatialReference(nullptr);
        OSRSetWellKnownGeogCS(wgs, "WGS84");
        // Fixes the order as longitude, latitude, matching the x and y that height passes; by the
        // authority's own axis order latitude would come first.
        OSRSetAxisMappingStrategy(wgs, OAMS_TRADITIONAL_GIS_ORDER);
        if (wkt != nullptr && *wkt != '\0') {
            OGRSpatialReferenceH own = OSRNewSpatialReference(wkt);
            OSRSetAxisMappingStrategy(own, OAMS_TRADITIONAL_GIS_ORDER);
            // A raster already in WGS 84, or one that names no system, leaves to_ null, and height
            // uses the degrees as they are.
            if (!OSRIsSame(own, wgs)) {
                to_ = OCTNewCoordinateTransformation(wgs, own);
            }
            OSRDestroySpatialReference(own);
        }
        OSRDestroySpatialReference(wgs);
    }
    ~ElevationRaster() override {
        if (to_ != nullptr) {
            OCTDestroyCoordinateTransformation(to_);
        }
    }

    std::optional<double> height(double latitude, double longitude) const override {
        double x = longitude, y = latitude;
        if (to_ != nullptr) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!OCTTransform(to_, 1, &x, &y, nullptr)) {
                return std::nullopt;
            }
        }
        // Pixel coordinates with cell centres at whole numbers.
        const double px = inverse_[0] + x * inverse_[1] + y * inverse_[2] - 0.5;
        // The transform counts from cell corners, so the centre of the first cell lies at 0.5 and
        // becomes 0 here.
        const double py = inverse_[3] + x * inverse_[4] + y * inverse_[5] - 0.5;
        // Written as a negated test so that NaN is refused too. The outer half cell along each
        // edge has no neighbour to interpolate with and gives no height.
        if (!(px >= 0 && py >= 0 && px <= width_ - 1 && py <= height_ - 1)) {
            return std::nullopt;
        }
        // Keeps x0 + 1 inside the raster: at width 100, px = 99 gives x0 = 98 and u = 1.
        const int x0 = std::min(static_cast<int>(px), width_ - 2);
        const int y0 = std::min(static_cast<int>(py), height_ - 2);
        const double u = px - x0, v = py - y0;
        // Ordered so that bit 0 of k picks the column and bit 1 the row. With u = 0.25 and v = 0.5
        // the weights are 0.375, 0.125, 0.375 and 0.125.
        const double weight[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
        double h[4];
        for (int k = 0; k < 4; ++k) {
            const float c = cell(x0 + (k & 1), y0 + (k >> 1));
            // The no-data value is narrowed as the cells were; a double such as 0.1 would not
            // equal its float copy.
            const bool none = !std::isfinite(c) || (hasNoData_ && c == static_cast<float>(noData_));
            // A cell without data counts only where it would weigh in.
            if (none && weight[k] > 0) {
                return std::nullopt;
            }
            // Zero stands in for a weightless cell, because NaN times 0 would still make the sum
            // NaN.
            h[k] = none ? 0 : c;
        }
        return (1 - v) * ((1 - u) * h[0] + u * h[1]) + v * ((1 - u) * h[2] + u * h[3]);
    }

private:
    float cell(int x, int y) const {
        return cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(x)];
    }

    int width_ = 0, height_ = 0;
    double transform_[6]{}, inverse_[6]{};
    double noData_ = 0;
    bool hasNoData_ = false;
    std::vector<float> cells_;
    OGRCoordinateTransformationH to_ = nullptr;
    mutable std::mutex mutex_; // a transformation object is not to be shared between threads
};

} // namespace

std::unique_ptr<ElevationModel> openElevationModel(const std::filesystem::path& file) {
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
    const std::string name = file.string();
    if (const std::string why = regularFileProblem(name); !why.empty()) {
        throw DataError("The elevation raster cannot be read: " + why, name, 0);
    }
    // Only formats that hold their cells in the file itself: a VRT or WMS description would
    // make GDAL read other files or the network on the file's word.
    static const char* const drivers[] = {"GTiff", "COG", "SRTMHGT", "AAIGrid",
                                          "EHdr",  "HFA", "USGSDEM", nullptr};
    // Keeps GDAL from printing the failure; the message stays available to CPLGetLastErrorMsg
    // below.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDatasetH ds =
        GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr);
    CPLPopErrorHandler();
    if (ds == nullptr) {
        // GDAL says nothing when no format knows the file: then the formats taken are named.
        const std::string why = CPLGetLastErrorMsg();
        throw DataError("Not a raster GDAL reads: " +
                            (why.empty() ? std::string("it is none of GeoTIFF, SRTM .hgt, "
                                                       "Arc/Info ASCII grid, ESRI .hdr/.bil, "
                                                       "Erdas Imagine and USGS DEM")
                                         : why),
                        name, 0);
    }
    try {
        auto raster = std::make_unique<ElevationRaster>(name, ds);
        GDALClose(ds);
        return raster;
    } catch (...) {
        GDALClose(ds);
        throw;
    }
}

} // namespace evo
