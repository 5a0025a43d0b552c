/*
 * Reads and checks every named file on the calling thread, wraps accepted bytes in a memory file
 * and gives each entry a promise that is settled either at once with null (refused) or later by
 * decodeAll on the worker. take and takeByName find an untaken entry, mark it taken and wait on
 * its future, so a caller blocks only until its own image is ready. The destructor waits for the
 * worker before dropping what nobody took.
 */
#include "ui/ImagePrefetch.h"

#include "common/ImageCheck.h"

#include <system_error>

using namespace irr;

video::IImageLoader* pngLoader(video::IVideoDriver* driver)
{
    // Returns the first loader, in the driver's own order, that accepts the .png extension; a null
    // driver gives none.
    for (u32 i = 0; driver && i < driver->getImageLoaderCount(); ++i) {
        video::IImageLoader* candidate = driver->getImageLoader(i);
        if (candidate && candidate->isALoadableFileExtension("image.png"))
            return candidate;
    }
    return nullptr;
}

const char* readCheckedImageBytes(io::IReadFile* file, std::vector<unsigned char>& bytes)
{
    // The whole file, checked before anything of it reaches the engine's loaders.
    const long size = file->getSize();
    // Sizes of zero or less and sizes over kMaxImageFileSize are refused before anything is
    // allocated.
    if (size <= 0 || static_cast<unsigned long>(size) > kMaxImageFileSize)
        return size <= 0 ? "empty image file" : "image file too large";
    bytes.resize(static_cast<size_t>(size));
    // Seeks to the start first, so a file already read from is still read whole; a short read
    // counts as unreadable.
    if (!file->seek(0) || file->read(bytes.data(), u32(size)) != s32(size))
        return "image file cannot be read";
    return checkImageBytes(bytes.data(), bytes.size());
}

ImagePrefetch::ImagePrefetch(IrrlichtDevice* device, const std::vector<std::string>& fileNames)
    : entries_(fileNames.size())
{
    io::IFileSystem* files = device ? device->getFileSystem() : nullptr;
    video::IImageLoader* loader = device ? pngLoader(device->getVideoDriver()) : nullptr;
    // entries_ was sized once in the initializer and never grows, so the worker's references into
    // it stay valid.
    for (size_t i = 0; i < fileNames.size(); ++i) {
        Entry& e = entries_[i];
        e.fileName = fileNames[i];
        e.result = e.decoded.get_future();
        io::IReadFile* file =
            files ? files->createAndOpenFile(io::path(e.fileName.c_str())) : nullptr;
        // A missing file keeps its requested name and an empty absoluteName, so takeByName can
        // never match it.
        if (!file) {
            e.name = e.fileName.c_str();
            e.reason = "image file not found";
        } else {
            e.name = file->getFileName();
            e.absoluteName = files->getAbsolutePath(e.name);
            e.reason = readCheckedImageBytes(file, e.bytes);
            file->drop();
        }
        // The PNG loader alone decodes exactly the checked bytes.
        if (!e.reason && !loader)
            e.reason = "no PNG reader";
        if (!e.reason)
            e.memory =
                files->createMemoryReadFile(e.bytes.data(), s32(e.bytes.size()), e.name, false);
        // Settling refused entries here makes their futures ready; decodeAll skips them because
        // they have no memory file, so each promise is set exactly once.
        if (e.reason || !e.memory)
            e.decoded.set_value(nullptr);
    }
    try {
        // The worker uses this object; the destructor's wait keeps it alive until decodeAll
        // returns.
        worker_ = std::async(std::launch::async, &ImagePrefetch::decodeAll, this, loader);
    } catch (const std::system_error&) {
        decodeAll(loader); // no thread to be had: decode here
    }
}

void ImagePrefetch::decodeAll(video::IImageLoader* loader)
{
    for (Entry& e : entries_) {
        if (!e.memory)
            continue;
        // Bytes and memory file are released before set_value wakes a waiting taker.
        video::IImage* image = loader->loadImage(e.memory);
        e.memory->drop();
        e.memory = nullptr;
        std::vector<unsigned char>().swap(e.bytes); // only the image is kept
        e.decoded.set_value(image);
    }
}

ImagePrefetch::~ImagePrefetch()
{
    // After the wait every future is settled, so get does not block; taken entries are skipped
    // because their future was already consumed.
    if (worker_.valid())
        worker_.wait();
    for (Entry& e : entries_)
        if (!e.taken)
            if (video::IImage* image = e.result.get())
                image->drop();
}

ImagePrefetch::Entry* ImagePrefetch::find(const char* fileName, const io::path* name)
{
    for (Entry& e : entries_)
        if (!e.taken &&
            ((fileName && e.fileName == fileName) ||
             (name && !e.absoluteName.empty() && e.absoluteName == *name)))
            return &e;
    return nullptr;
}

void ImagePrefetch::takeEntry(Entry& e, video::IImage*& image, const char*& reason)
{
    e.taken = true;
    // Blocks until this entry is settled; a null image without a recorded reason means the loader
    // failed.
    image = e.result.get();
    reason = image ? nullptr : (e.reason ? e.reason : "PNG data cannot be decoded");
}

bool ImagePrefetch::take(const char* fileName, video::IImage*& image, const char*& reason,
                         io::path& name)
{
    // A null fileName finds nothing and returns false.
    Entry* e = fileName ? find(fileName, nullptr) : nullptr;
    if (!e)
        return false;
    takeEntry(*e, image, reason);
    name = e->name;
    return true;
}

bool ImagePrefetch::takeByName(const io::path& absoluteName, video::IImage*& image,
                               const char*& reason)
{
    Entry* e = find(nullptr, &absoluteName);
    if (!e)
        return false;
    takeEntry(*e, image, reason);
    return true;
}
