// Editing a FLAC file's VORBIS_COMMENT block with libFLAC's metadata chain (level 2 interface).
#include "tools/fcplay/flac_comments.h"

#include <FLAC/metadata.h>

#include <cerrno>

#include "tools/fcplay/write_problem.h"

namespace zelvo::fcplay {

namespace {

// Owns a chain and an iterator for the length of one edit.
struct ChainEdit {
  FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
  FLAC__Metadata_Iterator* iterator = FLAC__metadata_iterator_new();
  ~ChainEdit() {
    if (iterator != nullptr) FLAC__metadata_iterator_delete(iterator);
    if (chain != nullptr) FLAC__metadata_chain_delete(chain);
  }
};

}  // namespace

bool WriteFlacComments(const std::string& path, const std::vector<std::pair<std::string, std::string>>& comments,
                       std::string& problem) {
  ChainEdit edit;
  if (edit.chain == nullptr || edit.iterator == nullptr) {
    problem = "out of memory";
    return false;
  }
  if (!FLAC__metadata_chain_read(edit.chain, path.c_str())) {
    problem = std::string("cannot read back the FLAC file: ") +
              FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(edit.chain)];
    return false;
  }
  FLAC__metadata_iterator_init(edit.iterator, edit.chain);
  FLAC__StreamMetadata* block = nullptr;
  do {
    if (FLAC__metadata_iterator_get_block_type(edit.iterator) == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
      block = FLAC__metadata_iterator_get_block(edit.iterator);
      break;
    }
  } while (FLAC__metadata_iterator_next(edit.iterator));
  if (block == nullptr) {
    block = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    FLAC__metadata_iterator_init(edit.iterator, edit.chain);   // STREAMINFO comes first; the tags follow it
    if (block == nullptr || !FLAC__metadata_iterator_insert_block_after(edit.iterator, block)) {
      if (block != nullptr) FLAC__metadata_object_delete(block);
      problem = "out of memory";
      return false;
    }
  }
  FLAC__metadata_object_vorbiscomment_resize_comments(block, 0);
  for (const auto& [key, value] : comments) {
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, key.c_str(), value.c_str()) ||
        !FLAC__metadata_object_vorbiscomment_append_comment(block, entry, /*copy=*/false)) {
      problem = "the tag " + key + " cannot be written (FLAC tags are UTF-8 text)";
      return false;
    }
  }
  // Tags that outgrow the padding have libFLAC copy the whole file: a disk with room for the audio may
  // have none for the copy.
  errno = 0;
  if (!FLAC__metadata_chain_write(edit.chain, /*use_padding=*/true, /*preserve_file_stats=*/false)) {
    problem = std::string("cannot write the FLAC tags: ") +
              (errno == ENOSPC ? WriteProblem(ENOSPC)
                               : FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(edit.chain)]);
    return false;
  }
  return true;
}

}  // namespace zelvo::fcplay
