#include "animation_vertex.glsl"

uniform mat4 view_matrix;
uniform mat3 lightmap_matrix;
uniform mat4 rotation_matrix;
uniform int first_animation_vertex_number;
uniform int enabled_groups_mask;

in int vertex_id;
in vec2 tex_coord;
in int tex_id;
in float alpha_test_mask;
in int groups_mask;

out vec2 v_tex_coord;
flat out float v_tex_id;
flat out float v_alpha_test;
out vec2 v_lightmap_coord;
flat out float v_visible;
out vec3 v_world_pos;

void main()
{
	vec3 pos = AnimationVertex(first_animation_vertex_number + vertex_id);
	v_tex_coord = tex_coord;
	v_tex_id = float(tex_id);
	v_alpha_test = alpha_test_mask;
	v_lightmap_coord = (lightmap_matrix * vec3(pos.xy, 1.0)).xy;
	v_visible = (groups_mask & enabled_groups_mask) != 0 ? 1.0 : 0.0;
	v_world_pos = (rotation_matrix * vec4(pos, 1.0)).xyz;
	gl_Position = view_matrix * vec4(pos, 1.0);
}
