#pragma once
// Image files read now and decoded ahead on one worker thread, in the order given, so that the
// main thread can make textures of the first images while the next ones decode. Reading (and
// the checks of the bytes) stays on the calling thread, through the engine's file system; the
// worker runs only the PNG reader over bytes that passed checkImageBytes. Every refusal is kept
// as its reason, for the taker to report as it would have without decoding ahead.
#include <irrlicht.h>

#include <future>
#include <string>
#include <vector>

class ImagePrefetch {
public:
    // Reads fileNames through device's file system and starts the worker.
    ImagePrefetch(irr::IrrlichtDevice* device, const std::vector<std::string>& fileNames);
    // Waits for the worker and drops the images no one took.
    ~ImagePrefetch();
    ImagePrefetch(const ImagePrefetch&) = delete;
    ImagePrefetch& operator=(const ImagePrefetch&) = delete;

    // Takes the decoded image of fileName (waiting for it), once. False when fileName was not
    // prefetched or was taken already. Otherwise image is the image (the caller owns it), or null
    // with reason set and name the name the file system gave the file.
    bool take(const char* fileName, irr::video::IImage*& image, const char*& reason,
              irr::io::path& name);
    // The same, found by the absolute form of the name the file system gave the file (an
    // archive's entry name, or the path on disk), as the engine's texture loading opens it.
    bool takeByName(const irr::io::path& absoluteName, irr::video::IImage*& image,
                    const char*& reason);

private:
    struct Entry {
        std::string fileName;
        irr::io::path name, absoluteName;
        std::vector<unsigned char> bytes;
        const char* reason = nullptr; // refused before decoding
        irr::io::IReadFile* memory = nullptr;
        std::promise<irr::video::IImage*> decoded;
        std::future<irr::video::IImage*> result;
        bool taken = false;
    };
    void decodeAll(irr::video::IImageLoader* loader);
    Entry* find(const char* fileName, const irr::io::path* name);
    void takeEntry(Entry& e, irr::video::IImage*& image, const char*& reason);

    std::vector<Entry> entries_;
    std::future<void> worker_;
};

// The engine's PNG reader of driver, or none.
irr::video::IImageLoader* pngLoader(irr::video::IVideoDriver* driver);
// Reads file whole into bytes and checks them (checkImageBytes); the reason when refused.
const char* readCheckedImageBytes(irr::io::IReadFile* file, std::vector<unsigned char>& bytes);
