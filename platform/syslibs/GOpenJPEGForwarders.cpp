#include <openjpeg.h>

#include "GSystemLibrary.h"

// The OpenJPEG functions the platform calls (JPEG 2000 images).
GSYS_FORWARD(GOpenJPEGLibrary(), opj_codec_t*, opj_create_compress, (OPJ_CODEC_FORMAT format), (format))
GSYS_FORWARD(GOpenJPEGLibrary(), opj_codec_t*, opj_create_decompress, (OPJ_CODEC_FORMAT format), (format))
GSYS_FORWARD(GOpenJPEGLibrary(), OPJ_BOOL, opj_decode,
             (opj_codec_t * p_decompressor, opj_stream_t* p_stream, opj_image_t* p_image),
             (p_decompressor, p_stream, p_image))
GSYS_FORWARD(GOpenJPEGLibrary(), void, opj_destroy_codec, (opj_codec_t * p_codec), (p_codec))
GSYS_FORWARD(GOpenJPEGLibrary(), OPJ_BOOL, opj_encode, (opj_codec_t * p_codec, opj_stream_t* p_stream),
             (p_codec, p_stream))
GSYS_FORWARD(GOpenJPEGLibrary(), OPJ_BOOL, opj_end_compress, (opj_codec_t * p_codec, opj_stream_t* p_stream),
             (p_codec, p_stream))
GSYS_FORWARD(GOpenJPEGLibrary(), OPJ_BOOL, opj_end_decompress, (opj_codec_t * p_codec, opj_stream_t* p_stream),
             (p_codec, p_stream))
GSYS_FORWARD(GOpenJPEGLibrary(), opj_image_t*, opj_image_create,
             (OPJ_UINT32 numcmpts, opj_image_cmptparm_t* cmptparms, OPJ_COLOR_SPACE clrspc),
             (numcmpts, cmptparms, clrspc))
GSYS_FORWARD(GOpenJPEGLibrary(), void, opj_image_destroy, (opj_image_t * image), (image))
GSYS_FORWARD(GOpenJPEGLibrary(), OPJ_BOOL, opj_read_header,
             (opj_stream_t * p_stream, opj_codec_t* p_codec, opj_image_t** p_image), (p_stream, p_codec, p_image))
GSYS_FORWARD(GOpenJPEGLibrary(), void, opj_set_default_decoder_parameters, (opj_dparameters_t * parameters),
             (parameters))
GSYS_FORWARD(GOpenJPEGLibrary(), void, opj_set_default_encoder_parameters, (opj_cparameters_t * parameters),
             (parameters))
GSYS_FORWARD(GOpenJPEGLibrary(), OPJ_BOOL, opj_set_error_handler,
             (opj_codec_t * p_codec, opj_msg_callback p_callback, void* p_user_data),
             (p_codec, p_callback, p_user_data))
GSYS_FORWARD(GOpenJPEGLibrary(), OPJ_BOOL, opj_set_info_handler,
             (opj_codec_t * p_codec, opj_msg_callback p_callback, void* p_user_data),
             (p_codec, p_callback, p_user_data))
GSYS_FORWARD(GOpenJPEGLibrary(), OPJ_BOOL, opj_set_warning_handler,
             (opj_codec_t * p_codec, opj_msg_callback p_callback, void* p_user_data),
             (p_codec, p_callback, p_user_data))
GSYS_FORWARD(GOpenJPEGLibrary(), OPJ_BOOL, opj_setup_decoder, (opj_codec_t * p_codec, opj_dparameters_t* parameters),
             (p_codec, parameters))
GSYS_FORWARD(GOpenJPEGLibrary(), OPJ_BOOL, opj_setup_encoder,
             (opj_codec_t * p_codec, opj_cparameters_t* parameters, opj_image_t* image), (p_codec, parameters, image))
GSYS_FORWARD(GOpenJPEGLibrary(), OPJ_BOOL, opj_start_compress,
             (opj_codec_t * p_codec, opj_image_t* p_image, opj_stream_t* p_stream), (p_codec, p_image, p_stream))
GSYS_FORWARD(GOpenJPEGLibrary(), opj_stream_t*, opj_stream_create, (OPJ_SIZE_T p_buffer_size, OPJ_BOOL p_is_input),
             (p_buffer_size, p_is_input))
GSYS_FORWARD(GOpenJPEGLibrary(), void, opj_stream_destroy, (opj_stream_t * p_stream), (p_stream))
GSYS_FORWARD(GOpenJPEGLibrary(), void, opj_stream_set_read_function,
             (opj_stream_t * p_stream, opj_stream_read_fn p_function), (p_stream, p_function))
GSYS_FORWARD(GOpenJPEGLibrary(), void, opj_stream_set_seek_function,
             (opj_stream_t * p_stream, opj_stream_seek_fn p_function), (p_stream, p_function))
GSYS_FORWARD(GOpenJPEGLibrary(), void, opj_stream_set_skip_function,
             (opj_stream_t * p_stream, opj_stream_skip_fn p_function), (p_stream, p_function))
GSYS_FORWARD(GOpenJPEGLibrary(), void, opj_stream_set_user_data,
             (opj_stream_t * p_stream, void* p_data, opj_stream_free_user_data_fn p_function),
             (p_stream, p_data, p_function))
GSYS_FORWARD(GOpenJPEGLibrary(), void, opj_stream_set_user_data_length,
             (opj_stream_t * p_stream, OPJ_UINT64 data_length), (p_stream, data_length))
GSYS_FORWARD(GOpenJPEGLibrary(), void, opj_stream_set_write_function,
             (opj_stream_t * p_stream, opj_stream_write_fn p_function), (p_stream, p_function))
