const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));

uniform mat4 view_matrix;
uniform sampler2D lightmap;
uniform vec2 lightmap_coord;

out vec2 f_tex_coord;
flat out vec3 f_light;

void main()
{
	vec2 corner = corners[gl_VertexID % 6];
	f_tex_coord = vec2(corner.x * 0.5 + 0.5, 0.5 - corner.y * 0.5);
	f_light = textureLod(lightmap, lightmap_coord, 0.0).rgb * 2.0;
	gl_Position = view_matrix * vec4(corner.x, 0.0, corner.y, 1.0);
}
