/* The raw engine: pocketsphinx with the worker's model and decoding settings and nothing else (no
 * cepstral mean of the dictation's own, no pieces split at pauses, no text shaping), speaking just
 * enough of the worker protocol for the ASR benchmark to drive it like the worker: models.status
 * ready once the model is loaded, the audio of a dictation decoded as it arrives, transcript.final
 * at dictation.stop, worker.stopped at worker.shutdown. The channel is file descriptor 3; the start
 * arguments on file descriptor 4 are read and ignored. The benchmark's reference for the worker's
 * own cost. */
#include <pocketsphinx.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char* model = "/usr/share/pocketsphinx/model/en-us";

static int sendFrame(const char* json) {
    const uint32_t n = (uint32_t)strlen(json);
    unsigned char header[5] = {(unsigned char)n, (unsigned char)(n >> 8), (unsigned char)(n >> 16),
                               (unsigned char)(n >> 24), 0};
    if (write(3, header, 5) != 5) return -1;
    for (uint32_t done = 0; done < n;) {
        const ssize_t w = write(3, json + done, n - done);
        if (w <= 0) return -1;
        done += (uint32_t)w;
    }
    return 0;
}

static int readAll(unsigned char* to, size_t n) {
    for (size_t done = 0; done < n;) {
        const ssize_t r = read(3, to + done, n - done);
        if (r <= 0) return -1;
        done += (size_t)r;
    }
    return 0;
}

static void sendTranscript(const char* hyp) {
    /* The words of pocketsphinx's dictionary: letters, digits, apostrophes; anything else is left out. */
    const size_t n = hyp ? strlen(hyp) : 0;
    char* json = malloc(n + 64);
    if (!json) return;
    size_t at = (size_t)sprintf(json, "{\"type\":\"transcript.final\",\"text\":\"");
    for (size_t i = 0; i < n; ++i)
        if (hyp[i] != '"' && hyp[i] != '\\' && (unsigned char)hyp[i] >= 0x20) json[at++] = hyp[i];
    strcpy(json + at, "\",\"softBreaks\":[]}");
    sendFrame(json);
    free(json);
}

int main(void) {
    char args[4096];
    while (read(4, args, sizeof args) > 0) {
    }
    char hmm[512], lm[512], dict[512];
    snprintf(hmm, sizeof hmm, "%s/en-us", model);
    snprintf(lm, sizeof lm, "%s/en-us.lm.bin", model);
    snprintf(dict, sizeof dict, "%s/cmudict-en-us.dict", model);
    cmd_ln_t* config = cmd_ln_init(NULL, ps_args(), TRUE, "-hmm", hmm, "-lm", lm, "-dict", dict, "-logfn",
                                   "/dev/null", "-fwdflat", "no", "-bestpath", "yes", "-pl_window", "10",
                                   "-remove_silence", "no", NULL);
    ps_decoder_t* decoder = config ? ps_init(config) : NULL;
    if (!decoder) {
        sendFrame("{\"type\":\"models.status\",\"state\":\"error\",\"message\":\"the model did not load\"}");
        return 1;
    }
    sendFrame("{\"type\":\"models.status\",\"state\":\"ready\"}");
    size_t capacity = 0;
    unsigned char* payload = NULL;
    int inUtterance = 0;
    for (;;) {
        unsigned char header[5];
        if (readAll(header, 5) != 0) break;
        const uint32_t n = header[0] | (header[1] << 8) | (header[2] << 16) | ((uint32_t)header[3] << 24);
        if (n + 1 > capacity) {
            capacity = n + 1;
            payload = realloc(payload, capacity);
            if (!payload) return 1;
        }
        if (readAll(payload, n) != 0) break;
        payload[n] = 0;
        if (header[4] == 1) {
            if (inUtterance) ps_process_raw(decoder, (const int16_t*)payload, n / 2, FALSE, FALSE);
        } else if (strstr((const char*)payload, "\"dictation.start\"")) {
            if (inUtterance) ps_end_utt(decoder);
            inUtterance = ps_start_utt(decoder) >= 0;
        } else if (strstr((const char*)payload, "\"dictation.stop\"")) {
            if (inUtterance) ps_end_utt(decoder);
            inUtterance = 0;
            sendTranscript(ps_get_hyp(decoder, NULL));
        } else if (strstr((const char*)payload, "\"worker.shutdown\"")) {
            sendFrame("{\"type\":\"worker.stopped\"}");
            break;
        }
    }
    free(payload);
    ps_free(decoder);
    cmd_ln_free_r(config);
    return 0;
}
