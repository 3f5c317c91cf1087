/* Gwyddion's plane levelling on the maps bench_plane_level_maps sends on
 * standard input, set beside the levelled heights sent with each map: prints
 * per map the largest difference at a good point relative to the map's
 * height range. Gwyddion fits in pixel units, this system in mm; on a
 * regular grid both give the same plane. Bad points (-1e10) are left out of
 * Gwyddion's fit through its mask and out of the comparison.
 *
 * Build: gcc -O2 -o plane_level_peer plane_level_peer.c $(pkg-config --cflags --libs gwyddion) -lm
 */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <libgwyddion/gwyddion.h>
#include <libprocess/gwyprocess.h>

static int read_all(void *data, size_t bytes)
{
    return fread(data, 1, bytes, stdin) == bytes;
}

int main(void)
{
    gwy_process_type_init();
    for (;;) {
        int32_t size[2];
        if (!read_all(size, sizeof size)) {
            fprintf(stderr, "plane_level_peer: the map stream ended early\n");
            return 1;
        }
        if (size[0] == 0)
            return 0;
        if (size[0] < 2 || size[1] < 2 || size[0] > 65536 || size[1] > 65536) {
            fprintf(stderr, "plane_level_peer: a map of %d x %d points is not one\n", size[0], size[1]);
            return 1;
        }
        size_t n = (size_t)size[0]*(size_t)size[1], i;
        float *z = malloc(n*sizeof(float)), *ours = malloc(n*sizeof(float));
        if (!z || !ours || !read_all(z, n*sizeof(float)) || !read_all(ours, n*sizeof(float))) {
            fprintf(stderr, "plane_level_peer: the map stream ended early\n");
            return 1;
        }
        GwyDataField *field = gwy_data_field_new(size[0], size[1], size[0], size[1], FALSE);
        GwyDataField *mask = gwy_data_field_new(size[0], size[1], size[0], size[1], FALSE);
        gdouble *d = gwy_data_field_get_data(field), *m = gwy_data_field_get_data(mask);
        gdouble low = INFINITY, high = -INFINITY, a, bx, by, worst = 0;
        size_t good = 0;
        for (i = 0; i < n; i++) {
            int ok = z[i] > -1e10f;
            d[i] = ok ? z[i] : 0.0;
            m[i] = ok ? 1.0 : 0.0;
            if (ok) {
                good++;
                if (z[i] < low) low = z[i];
                if (z[i] > high) high = z[i];
            }
        }
        gwy_data_field_invalidate(field);
        gwy_data_field_invalidate(mask);
        if (good == n)
            gwy_data_field_fit_plane(field, &a, &bx, &by);
        else
            gwy_data_field_area_fit_plane_mask(field, mask, GWY_MASK_INCLUDE, 0, 0, size[0], size[1],
                                               &a, &bx, &by);
        gwy_data_field_plane_level(field, a, bx, by);
        for (i = 0; i < n; i++) {
            if (!(z[i] > -1e10f))
                continue;
            gdouble diff = fabs((gdouble)ours[i] - d[i]);
            if (diff > worst)
                worst = diff;
        }
        printf("plane_level N=%d %s: %zu good points, max difference %.3g mm = %.3g of the height range %.4g mm\n",
               size[0], good == n ? "no bad points" : "with bad points", good, worst, worst/(high - low),
               high - low);
        g_object_unref(mask);
        g_object_unref(field);
        free(z);
        free(ours);
    }
}
